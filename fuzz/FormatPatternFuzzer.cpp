// Fuzzes format patterns: the input's first line is a pattern, the rest a text. Any pattern
// compiles or is refused with a message, and judging any text ends within the match limits (a
// pattern that backtracks without end shows as a timeout); the same text is judged the same way
// twice; and the text's characters, escaped, are a pattern that compiles and matches the text.
#include "FuzzCheck.h"

#include "Knowledge/FormatPattern.h"

#include <string>
#include <string_view>

namespace {

bool IsAsciiAlphanumeric(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// A pattern matching exactly `text`: every ASCII punctuation escaped, everything else as it is.
std::string Literal(std::string_view text) {
  std::string pattern;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x80 && byte > 0x20 && !IsAsciiAlphanumeric(byte)) pattern += '\\';
    pattern += c;
  }
  return pattern;
}

void CheckLiteral(std::string_view text) {
  if (text.size() * 2 > qor::FormatPattern::kMaxLength) return;
  std::string error;
  auto literal = qor::FormatPattern::Compile(Literal(text), error);
  // A text that is no valid UTF-8 makes no valid pattern either.
  if (!literal) {
    FUZZ_CHECK(error.find("UTF-8") != std::string::npos, "an escaped text compiles: " + error);
    return;
  }
  FUZZ_CHECK(literal->Judge(text) == qor::FormatPattern::Match::Matches, "an escaped text matches itself");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = zundrel::fuzz::AsText(data, size);
  const std::size_t end = input.find('\n');
  const std::string_view pattern = input.substr(0, end);
  const std::string_view text = end == std::string_view::npos ? std::string_view() : input.substr(end + 1);

  std::string error;
  auto compiled = qor::FormatPattern::Compile(pattern, error);
  if (!compiled) {
    FUZZ_CHECK(error.rfind("pattern ", 0) == 0, "a refusal says what is wrong with the pattern: " + error);
  } else {
    FUZZ_CHECK(error.empty(), "a compiled pattern reports nothing: " + error);
    const qor::FormatPattern::Match first = compiled->Judge(text);
    FUZZ_CHECK(compiled->Judge(text) == first, "a text is judged the same way twice");
  }
  CheckLiteral(text);
  return 0;
}
