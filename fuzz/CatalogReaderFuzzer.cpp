// Fuzzes the reader of message catalogs: any text is read, never a crash; each problem names a line
// of the text, and every entry has a key without blanks around it or an '=' inside it, and a text
// without the blanks around it.
#include "FuzzCheck.h"

#include "Application/MessageCatalogFile.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

bool HasBlankEnds(std::string_view text) {
  return !text.empty() && (IsBlank(text.front()) || IsBlank(text.back()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(zundrel::fuzz::AsText(data, size));
  const qor::framework::CatalogFile file = qor::framework::ParseCatalogText(text);
  FUZZ_CHECK(file.found, "a text read is a catalog found");
  const int lines = static_cast<int>(std::count(text.begin(), text.end(), '\n')) + 1;
  for (const qor::framework::CatalogProblem& problem : file.problems) {
    FUZZ_CHECK(problem.line >= 1 && problem.line <= lines, "a problem names a line of the text");
    FUZZ_CHECK(!problem.message.empty(), "a problem says what is wrong");
  }
  for (const auto& [key, entry] : file.entries) {
    FUZZ_CHECK(!key.empty() && !HasBlankEnds(key), "a key has no blanks around it: \"" + key + "\"");
    FUZZ_CHECK(key.find('=') == std::string::npos && key.find('\n') == std::string::npos,
               "a key holds no '=' and no line break: \"" + key + "\"");
    FUZZ_CHECK(key.front() != '#', "a comment is no entry: \"" + key + "\"");
    FUZZ_CHECK(!HasBlankEnds(entry), "a text has no blanks around it: \"" + entry + "\"");
  }
  return 0;
}
