// The platform's two string types: user texts (UTF-8) and narrow names.
#pragma once

#include "Framework/QORTypes.h"

#include <string>
#include <string_view>

/// A user text, stored as UTF-8. Positions and lengths count characters (code points), from 0. A
/// byte that starts no well-formed UTF-8 sequence counts as one character and is kept as it is.
class QOR_PLATFORM_API QORUnicodeString {
public:
  QORUnicodeString() = default;
  QORUnicodeString(const char* utf8);
  QORUnicodeString(std::string utf8);
  QORUnicodeString(std::string_view utf8);

  /// The text as UTF-8; valid while the string lives and is not changed.
  const char* ConvertToChar() const { return _text.c_str(); }
  const std::string& Utf8() const { return _text; }

  bool IsEmpty() const { return _text.empty(); }
  /// Number of characters.
  int GetLengthInChar() const;

  /// 2 when both texts are identical, 0 otherwise.
  int Compare(const QORUnicodeString& other) const;

  /// Replaces every occurrence of `from` by `to`, from the start and without overlaps. Answers the
  /// number of replacements, or -1 when `from` does not occur or is empty (the text is then
  /// unchanged).
  int ReplaceSubString(const QORUnicodeString& from, const QORUnicodeString& to);

  /// Position of `sub` searching from character `start`: mode 0 finds the first occurrence at or
  /// after start, mode 2 the last occurrence in the whole text. -1 when it does not occur. Any
  /// other mode searches as mode 0; a negative start counts from 0; an empty `sub` is found at
  /// `start` (mode 2: at the end).
  int SearchSubString(const QORUnicodeString& sub, int start = 0, int mode = 0) const;

  /// `length` characters from `start` (clipped to the text; a length of 0 or less gives "").
  QORUnicodeString SubString(int start, int length) const;

  /// A copy without white space (space, tab, new line, carriage return, vertical tab, form feed):
  /// mode 0 at the start, 1 at the end, 2 (or any other) at both ends.
  QORUnicodeString Strip(int mode = 2) const;

  /// Lower case in place, by the full Unicode case mapping (the same in every locale): capitals of
  /// every script are lowered, and a character may become several ("İ" becomes "i" and a combining
  /// dot). Lower-case letters such as "ß" stay: this is no case folding. A byte that starts no
  /// well-formed UTF-8 sequence stays as it is.
  void ToLower();

  QORUnicodeString& Append(const QORUnicodeString& other);
  QORUnicodeString& operator+=(const QORUnicodeString& other) { return Append(other); }
  friend QORUnicodeString operator+(QORUnicodeString a, const QORUnicodeString& b) {
    a.Append(b);
    return a; // moved out, not copied from the reference Append answers
  }

  friend bool operator==(const QORUnicodeString& a, const QORUnicodeString& b) { return a._text == b._text; }
  friend bool operator!=(const QORUnicodeString& a, const QORUnicodeString& b) { return a._text != b._text; }
  friend bool operator<(const QORUnicodeString& a, const QORUnicodeString& b) { return a._text < b._text; }

private:
  std::string _text;
};

/// A narrow name: catalog, key, state, agent, class names.
class QOR_PLATFORM_API QORString {
public:
  QORString() = default;
  QORString(const char* text) : _text(text ? text : "") {}
  QORString(std::string text) : _text(std::move(text)) {}

  const char* CastToCharPtr() const { return _text.c_str(); }
  operator const char*() const { return _text.c_str(); }
  const std::string& Str() const { return _text; }
  bool IsEmpty() const { return _text.empty(); }
  int GetLengthInChar() const { return static_cast<int>(_text.size()); }

  QORString& Append(const QORString& other) {
    _text += other._text;
    return *this;
  }
  friend QORString operator+(QORString a, const QORString& b) { return a.Append(b); }
  friend bool operator==(const QORString& a, const QORString& b) { return a._text == b._text; }
  friend bool operator!=(const QORString& a, const QORString& b) { return a._text != b._text; }

private:
  std::string _text;
};
