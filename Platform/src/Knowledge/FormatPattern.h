// The pattern of a string format: an ECMAScript regular expression, compiled once and matched
// against whole texts in bounded time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qor {

/// A compiled pattern. Matching is bounded in steps, backtracking depth and memory, so that no
/// pattern, however it backtracks, can make a text take long to judge.
class FormatPattern {
public:
  /// Patterns longer than this are refused: a format describes a short text.
  static constexpr std::size_t kMaxLength = 1000;
  /// The steps one match may take; a few milliseconds of work.
  static constexpr std::uint32_t kMatchLimit = 1000000;
  /// The backtracking depth one match may reach (a repeated group costs one level per repetition).
  static constexpr std::uint32_t kDepthLimit = 100000;

  enum class Match { Matches, DoesNotMatch, GaveUp };

  /// Compiles `pattern`, read as ECMAScript reads it: the whole text must match, it is UTF-8, `$`
  /// is the end of the text only, `.` takes any character but CR and LF, `\uHHHH` and `\xHH` are
  /// code points, a back-reference to a group that took no part matches the empty text, and `[]`
  /// and `[^]` are the empty class and any character. Null, with `error` saying what and where,
  /// when the pattern does not compile or holds a construct that ECMAScript would read
  /// differently (such as `\A`, `(?i)`, possessive quantifiers or POSIX classes).
  static std::unique_ptr<const FormatPattern> Compile(std::string_view pattern, std::string& error);
  ~FormatPattern();
  FormatPattern(const FormatPattern&) = delete;
  FormatPattern& operator=(const FormatPattern&) = delete;

  /// Whether the whole of `text` matches. GaveUp when a limit stopped the match before it could
  /// tell; a text that is no valid UTF-8 does not match.
  Match Judge(std::string_view text) const;

private:
  struct Compiled;
  explicit FormatPattern(std::unique_ptr<Compiled> compiled);
  std::unique_ptr<Compiled> _compiled;
};

} // namespace qor
