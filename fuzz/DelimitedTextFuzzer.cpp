// Fuzzes the reader of delimited text (CSV files and the clipboard's tab-separated
// rows): any text is read or refused with a message naming a line, never a crash; what is read is
// written back and read again to the very same rows, with either delimiter; a text guarded
// against a spreadsheet's formulas is given back whole.
#include "FuzzCheck.h"

#include "Exchange/DelimitedText.h"

#include <string>

namespace {

void CheckDelimiter(std::string_view text, char delimiter) {
  const zundrel::ReadTable read = zundrel::ReadDelimited(text, delimiter);
  if (!read.Ok()) {
    FUZZ_CHECK(read.rows.empty(), "a refused text gives no rows");
    const std::string error = read.error.English();
    FUZZ_CHECK(error.rfind("line ", 0) == 0, "the refusal names a line: " + error);
    return;
  }
  for (const zundrel::TextRow& row : read.rows) {
    FUZZ_CHECK(!row.empty(), "every record read has a field");
    for (const std::string& field : row) {
      FUZZ_CHECK(zundrel::UnguardFormula(zundrel::GuardFormula(field)) == field, "a guarded text comes back: " + field);
      const std::string guarded = zundrel::GuardFormula(field);
      FUZZ_CHECK(guarded.empty() || (guarded[0] != '=' && guarded[0] != '+' && guarded[0] != '-' && guarded[0] != '@'),
                 "a guarded text starts no formula: " + guarded);
    }
  }
  const std::string written = zundrel::WriteDelimited(read.rows, delimiter);
  const zundrel::ReadTable again = zundrel::ReadDelimited(written, delimiter);
  FUZZ_CHECK(again.Ok(), "what was written reads: " + again.error.English());
  FUZZ_CHECK(again.rows == read.rows, "what was written reads as the same rows");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = zundrel::fuzz::AsText(data, size);
  CheckDelimiter(text, ',');
  CheckDelimiter(text, '\t');
  return 0;
}
