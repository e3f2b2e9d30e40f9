// User texts: UTF-8 inside, positions and lengths in characters.
#include "Framework/QORStrings.h"

#include "ObjectModel/Utf8.h"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <string_view>

namespace {

using Offsets = std::vector<std::size_t>;

// The offsets must be ascending and end with the text's byte length. For "aé" they are 0, 1, 3, so
// byte 2, inside the second character, is no boundary.
bool IsBoundary(const Offsets& offsets, std::size_t byte) {
  return std::binary_search(offsets.begin(), offsets.end(), byte);
}

int CharacterIndex(const Offsets& offsets, std::size_t byte) {
  // Expects a boundary: with offsets 0, 1, 3, byte 3 gives index 2.
  return static_cast<int>(std::lower_bound(offsets.begin(), offsets.end(), byte) - offsets.begin());
}

/// A match must start and end on character boundaries: bytes of a malformed `sub` never match
/// inside a character of the text.
bool IsWholeMatch(const Offsets& offsets, std::size_t byte, std::size_t length) {
  return IsBoundary(offsets, byte) && IsBoundary(offsets, byte + length);
}

// ASCII only. Testing single bytes works in UTF-8 because every byte of a longer character is 0x80
// or above.
bool IsWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

/// Appends the lower case of a run of well-formed UTF-8 to `out`.
void AppendLowerCase(std::string_view run, std::string& out) {
  if (run.empty()) return;
  icu::UnicodeString text =
      icu::UnicodeString::fromUTF8(icu::StringPiece(run.data(), static_cast<int32_t>(run.size())));
  // The root locale: the same text lowers the same way whatever the session's language.
  text.toLower(icu::Locale::getRoot());
  text.toUTF8String(out);
}

// A well-formed one-byte character is below 0x80, so a single byte from 0x80 up belongs to no
// valid character.
bool IsStrayByte(std::string_view text, std::size_t offset, std::size_t size) {
  return size == 1 && static_cast<unsigned char>(text[offset]) >= 0x80;
}

} // namespace

QORUnicodeString::QORUnicodeString(const char* utf8) : _text(utf8 ? utf8 : "") {}
QORUnicodeString::QORUnicodeString(std::string utf8) : _text(std::move(utf8)) {}
QORUnicodeString::QORUnicodeString(std::string_view utf8) : _text(utf8) {}

int QORUnicodeString::GetLengthInChar() const {
  return static_cast<int>(qor::utf8::CharacterCount(_text));
}

// Equality only, not an order: 2 for the same bytes, 0 for different ones.
int QORUnicodeString::Compare(const QORUnicodeString& other) const {
  return _text == other._text ? 2 : 0;
}

// Returns the number of replacements, or -1 when there are none or `from` is empty. The original
// text is scanned, so inserted text is not searched again: replacing "aa" by "a" in "aaa" gives
// "aa" and count 1.
int QORUnicodeString::ReplaceSubString(const QORUnicodeString& from, const QORUnicodeString& to) {
  if (from._text.empty()) return -1;
  const Offsets offsets = qor::utf8::CharacterOffsets(_text);
  std::string result;
  int count = 0;
  std::size_t copied = 0;
  for (std::size_t found = _text.find(from._text); found != std::string::npos; found = _text.find(from._text, found)) {
    if (!IsWholeMatch(offsets, found, from._text.size())) {
      // One byte further, or the same rejected match would be found forever.
      ++found;
      continue;
    }
    result.append(_text, copied, found - copied).append(to._text);
    found += from._text.size();
    copied = found;
    ++count;
  }
  if (count == 0) return -1;
  // Adds the tail after the last match.
  result.append(_text, copied, std::string::npos);
  _text = std::move(result);
  return count;
}

// Mode 2 finds the last match and ignores `start`; other modes find the first from `start` on.
// Results are zero-based character positions: "a" in "éa" lies at byte 2 and gives 1. An empty
// `sub` gives the length in mode 2 and `start` otherwise.
int QORUnicodeString::SearchSubString(const QORUnicodeString& sub, int start, int mode) const {
  const Offsets offsets = qor::utf8::CharacterOffsets(_text);
  const int count = static_cast<int>(offsets.size()) - 1;
  const std::string& needle = sub._text;
  if (mode == 2) {
    if (needle.empty()) return count;
    for (std::size_t found = _text.rfind(needle); found != std::string::npos; found = _text.rfind(needle, found - 1)) {
      if (IsWholeMatch(offsets, found, needle.size())) return CharacterIndex(offsets, found);
      // Without this, `found - 1` would wrap round to the largest value and the search would
      // restart from the end.
      if (found == 0) break;
    }
    return -1;
  }
  start = std::max(start, 0);
  // A start equal to the count is allowed, since the offsets hold an entry for the end of the
  // text.
  if (start > count) return -1;
  if (needle.empty()) return start;
  for (std::size_t found = _text.find(needle, offsets[static_cast<std::size_t>(start)]); found != std::string::npos;
       found = _text.find(needle, found + 1)) {
    if (IsWholeMatch(offsets, found, needle.size())) return CharacterIndex(offsets, found);
  }
  return -1;
}

QORUnicodeString QORUnicodeString::SubString(int start, int length) const {
  const Offsets offsets = qor::utf8::CharacterOffsets(_text);
  const int count = static_cast<int>(offsets.size()) - 1;
  const int first = std::clamp(start, 0, count);
  // The sum is made in long long so that a huge length cannot overflow int. On "hello", start 3
  // and length 10 give last = min(13, 5) = 5 and the result "lo".
  const int last =
      length <= 0 ? first : static_cast<int>(std::min<long long>(static_cast<long long>(first) + length, count));
  const std::size_t begin = offsets[static_cast<std::size_t>(first)];
  return QORUnicodeString(_text.substr(begin, offsets[static_cast<std::size_t>(last)] - begin));
}

// Mode 0 strips the start only, mode 1 the end only, and other values strip both.
QORUnicodeString QORUnicodeString::Strip(int mode) const {
  std::size_t begin = 0;
  std::size_t end = _text.size();
  if (mode != 1) {
    while (begin < end && IsWhiteSpace(_text[begin]))
      ++begin;
  }
  if (mode != 0) {
    while (end > begin && IsWhiteSpace(_text[end - 1]))
      --end;
  }
  return QORUnicodeString(_text.substr(begin, end - begin));
}

void QORUnicodeString::ToLower() {
  std::string lowered;
  lowered.reserve(_text.size());
  // A view into `_text`, which must therefore stay unchanged until the loop and the last append
  // are done.
  const std::string_view text = _text;
  std::size_t runStart = 0;
  for (std::size_t offset = 0; offset < text.size();) {
    const std::size_t size = qor::utf8::CharacterSize(text, offset);
    if (IsStrayByte(text, offset, size)) {
      // ICU would make a stray byte a replacement character: it is kept as it is instead.
      AppendLowerCase(text.substr(runStart, offset - runStart), lowered);
      lowered += text[offset];
      // The next run begins after the stray byte, so ICU gets only the pieces between such bytes.
      runStart = offset + 1;
    }
    offset += size;
  }
  // Lowers what follows the last stray byte, or the whole text when there was none.
  AppendLowerCase(text.substr(runStart), lowered);
  _text = std::move(lowered);
}

QORUnicodeString& QORUnicodeString::Append(const QORUnicodeString& other) {
  _text += other._text;
  return *this;
}
