// Fuzzes the journal library's parser: any text is read or refused with a message naming the
// journal and a line, never a crash; every line that splits into words splits the same way again
// once its words are written back with QuoteWord.
#include "FuzzCheck.h"

#include "Journal/JournalSyntax.h"

#include "Platform/JournalWords.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr const char* kOrigin = "fuzz.zjl";

std::string Rejoined(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    line += qor::QuoteWord(word);
  }
  return line;
}

void CheckWordsRoundTrip(std::string_view line) {
  const qor::SplitLine split = qor::SplitWords(line);
  if (!split.Ok()) {
    FUZZ_CHECK(split.words.empty(), "a line that cannot be split gives no words");
    return;
  }
  const qor::SplitLine again = qor::SplitWords(Rejoined(split.words));
  FUZZ_CHECK(again.Ok(), "quoted words split again: " + again.error);
  FUZZ_CHECK(again.words == split.words, "quoted words split into the same words");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = zundrel::fuzz::AsText(data, size);
  const zundrel::ParsedJournal journal = zundrel::ParseJournal(text, kOrigin);
  if (!journal.Ok()) {
    FUZZ_CHECK(journal.error.rfind(std::string(kOrigin) + ":", 0) == 0,
               "a refusal names the journal: " + journal.error);
    FUZZ_CHECK(journal.commands.empty(), "a refused journal runs nothing");
  }
  for (const zundrel::JournalCommand& command : journal.commands) {
    FUZZ_CHECK(command.line >= 1, "commands know their line");
    FUZZ_CHECK(qor::SplitWords(command.text).Ok(), "a command's text splits: " + command.text);
  }
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    CheckWordsRoundTrip(text.substr(start, end - start));
    start = end + 1;
  }
  return 0;
}
