// Records the calls of parameter writers as Write facts.
#include "Product/WriteRecord.h"

#include "Knowledge/NumberText.h"
#include "Platform/Facts.h"

#include <utility>

namespace qor {

// Turns a parameter writer's call into a Write fact and hands the result back unchanged, so a
// writer can record and return in one statement. The helpers below turn its arguments into the
// texts that the fact carries.
HRESULT RecordWrite(const std::string& path, const char* operation, std::vector<std::string> arguments,
                    HRESULT result) {
  Fact fact{};
  fact.kind = FactKind::Write;
  fact.path = path;
  fact.operation = operation;
  fact.arguments = std::move(arguments);
  fact.result = result;
  RecordFact(std::move(fact));
  return result;
}

std::string NumberArgument(double value) {
  return FormatShortest(value);
}

std::string FlagArgument(bool value) {
  return value ? "true" : "false";
}

std::vector<std::string> ListArguments(const QORIList_var& list) {
  std::vector<std::string> texts;
  if (!list) return texts;
  int size = list->Size();
  for (int position = 1; position <= size; ++position) {
    QORIValue_var item;
    QORUnicodeString text;
    if (SUCCEEDED(list->GetItem(position, item)) && item) item->GetText(text);
    // Added even when the item could not be read, so the number of texts matches the list's size.
    texts.push_back(text.Utf8());
  }
  return texts;
}

} // namespace qor
