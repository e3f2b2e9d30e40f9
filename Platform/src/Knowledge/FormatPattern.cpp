// Format patterns on PCRE2: compile options that give ECMAScript's reading, a scan that refuses
// what PCRE2 would read otherwise, and matches bounded by PCRE2's own limits.
#include "Knowledge/FormatPattern.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <optional>
#include <string_view>

namespace qor {

namespace {

constexpr std::uint32_t kCompileOptions = PCRE2_UTF | PCRE2_ANCHORED | PCRE2_ENDANCHORED | PCRE2_DOLLAR_ENDONLY |
                                          PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALLOW_EMPTY_CLASS |
                                          PCRE2_NEVER_BACKSLASH_C;
/// KiB of backtracking memory one match may take.
constexpr std::uint32_t kHeapLimit = 20000;

struct Foreign {
  std::size_t offset;
  std::string construct;
};

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

/// The escapes of letters that both read alike: classes, assertions, control characters, and the
/// `\c`, `\x`, `\u` and `\k<name>` forms. Every other escaped letter is a literal letter to
/// ECMAScript and something else (or an error) to PCRE2; `\v` is one character to ECMAScript and
/// a class to PCRE2.
bool IsSharedLetterEscape(std::string_view pattern, std::size_t letter) {
  switch (pattern[letter]) {
  case 'd':
  case 'D':
  case 'w':
  case 'W':
  case 's':
  case 'S':
  case 'b':
  case 'B':
  case 'f':
  case 'n':
  case 'r':
  case 't':
  case 'x':
  case 'u':
    return true;
  case 'c':
    return letter + 1 < pattern.size() && IsAsciiLetter(pattern[letter + 1]);
  case 'k':
    return letter + 1 < pattern.size() && pattern[letter + 1] == '<';
  default:
    return false;
  }
}

/// The end (one past '}') of a counted repetition "{n}", "{n,}" or "{n,m}" that starts at `open`;
/// 0 when the brace starts none (both then read it as a literal brace).
std::size_t CountedRepetitionEnd(std::string_view pattern, std::size_t open) {
  std::size_t i = open + 1;
  const std::size_t digits = i;
  while (i < pattern.size() && IsDigit(pattern[i]))
    ++i;
  if (i == digits) return 0;
  if (i < pattern.size() && pattern[i] == ',') {
    ++i;
    while (i < pattern.size() && IsDigit(pattern[i]))
      ++i;
  }
  return i < pattern.size() && pattern[i] == '}' ? i + 1 : 0;
}

/// The group openings of ECMAScript: "(?:", "(?=", "(?!", "(?<=", "(?<!" and "(?<name>".
bool IsEcmaScriptGroup(std::string_view rest) {
  if (rest.empty()) return false;
  if (rest[0] == ':' || rest[0] == '=' || rest[0] == '!') return true;
  return rest[0] == '<' && rest.size() > 1;
}

/// The first construct that PCRE2 would read otherwise than ECMAScript does: escaped letters of its
/// own, inline options and other "(?" groups, verbs, possessive or stacked quantifiers, and POSIX
/// classes. What ECMAScript refuses and PCRE2 refuses too is left to the compiler's message.
std::optional<Foreign> FindForeignConstruct(std::string_view pattern) {
  bool inClass = false;
  // After a quantifier: 1, then 2 once its lazy '?' follows.
  int quantified = 0;
  auto foreign = [&](std::size_t offset, std::size_t length) {
    return Foreign{offset, std::string(pattern.substr(offset, length))};
  };
  for (std::size_t i = 0; i < pattern.size();) {
    const char c = pattern[i];
    if (c == '\\') {
      if (i + 1 == pattern.size()) return std::nullopt;
      if (IsAsciiLetter(pattern[i + 1]) && !IsSharedLetterEscape(pattern, i + 1)) return foreign(i, 2);
      quantified = 0;
      i += 2;
      continue;
    }
    if (inClass) {
      if (c == '[' && i + 1 < pattern.size() &&
          (pattern[i + 1] == ':' || pattern[i + 1] == '.' || pattern[i + 1] == '='))
        return foreign(i, 2);
      if (c == ']') inClass = false;
      ++i;
      continue;
    }
    const std::size_t counted = c == '{' ? CountedRepetitionEnd(pattern, i) : 0;
    if (c == '*' || c == '+' || c == '?' || counted) {
      if (quantified == 1 && c == '?') {
        quantified = 2;
        ++i;
        continue;
      }
      if (quantified) return foreign(i, counted ? counted - i : 1);
      quantified = 1;
      i = counted ? counted : i + 1;
      continue;
    }
    quantified = 0;
    if (c == '[') inClass = true;
    if (c == '(' && i + 1 < pattern.size()) {
      if (pattern[i + 1] == '*') return foreign(i, 2);
      if (pattern[i + 1] == '?') {
        if (!IsEcmaScriptGroup(pattern.substr(i + 2))) return foreign(i, 3);
        i += 2;
        continue;
      }
    }
    ++i;
  }
  return std::nullopt;
}

std::string ErrorText(int code) {
  PCRE2_UCHAR buffer[256];
  const int length = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (length < 0) return "error " + std::to_string(code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(length));
}

bool IsInvalidText(int code) {
  return code <= PCRE2_ERROR_UTF8_ERR1 && code >= PCRE2_ERROR_UTF8_ERR21;
}

} // namespace

struct FormatPattern::Compiled {
  struct CodeRelease {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
  };
  struct ContextRelease {
    void operator()(pcre2_match_context* context) const { pcre2_match_context_free(context); }
  };
  struct DataRelease {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
  };
  std::unique_ptr<pcre2_code, CodeRelease> code;
  std::unique_ptr<pcre2_match_context, ContextRelease> limits;
};

FormatPattern::FormatPattern(std::unique_ptr<Compiled> compiled) : _compiled(std::move(compiled)) {}

FormatPattern::~FormatPattern() = default;

std::unique_ptr<const FormatPattern> FormatPattern::Compile(std::string_view pattern, std::string& error) {
  if (pattern.size() > kMaxLength) {
    error = "pattern is longer than " + std::to_string(kMaxLength) + " characters";
    return nullptr;
  }
  if (std::optional<Foreign> found = FindForeignConstruct(pattern)) {
    error = "pattern would not be read as ECMAScript reads it (offset " + std::to_string(found->offset) + ": " +
            found->construct + ")";
    return nullptr;
  }
  std::unique_ptr<pcre2_compile_context, void (*)(pcre2_compile_context*)> options(
      pcre2_compile_context_create(nullptr), pcre2_compile_context_free);
  if (!options) {
    error = "not enough memory to compile the pattern";
    return nullptr;
  }
  // ECMAScript's '.' takes neither CR nor LF.
  pcre2_set_newline(options.get(), PCRE2_NEWLINE_ANYCRLF);

  int code = 0;
  PCRE2_SIZE offset = 0;
  auto compiled = std::make_unique<Compiled>();
  compiled->code.reset(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(), kCompileOptions,
                                     &code, &offset, options.get()));
  if (!compiled->code) {
    error = "pattern is no valid ECMAScript regular expression (offset " + std::to_string(offset) + ": " +
            ErrorText(code) + ")";
    return nullptr;
  }
  compiled->limits.reset(pcre2_match_context_create(nullptr));
  if (!compiled->limits) {
    error = "not enough memory to compile the pattern";
    return nullptr;
  }
  pcre2_set_match_limit(compiled->limits.get(), kMatchLimit);
  pcre2_set_depth_limit(compiled->limits.get(), kDepthLimit);
  pcre2_set_heap_limit(compiled->limits.get(), kHeapLimit);
  return std::unique_ptr<const FormatPattern>(new FormatPattern(std::move(compiled)));
}

FormatPattern::Match FormatPattern::Judge(std::string_view text) const {
  std::unique_ptr<pcre2_match_data, Compiled::DataRelease> data(
      pcre2_match_data_create_from_pattern(_compiled->code.get(), nullptr));
  if (!data) return Match::GaveUp;
  const char* subject = text.empty() ? "" : text.data();
  const int result = pcre2_match(_compiled->code.get(), reinterpret_cast<PCRE2_SPTR>(subject), text.size(), 0, 0,
                                 data.get(), _compiled->limits.get());
  if (result >= 0) return Match::Matches;
  if (result == PCRE2_ERROR_NOMATCH || IsInvalidText(result)) return Match::DoesNotMatch;
  // The match, depth or heap limit, or no memory for the match: the pattern could not tell.
  return Match::GaveUp;
}

} // namespace qor
