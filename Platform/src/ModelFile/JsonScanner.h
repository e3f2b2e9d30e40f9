// The model file's own JSON reader: hands a handler the events of the text (values, keys, the
// beginnings and ends of arrays and objects) in the order and with the values that the JSON
// library's SAX parser gives, several times faster, reading the text in pieces as it comes.
//
// It takes only what it can read exactly as the library does. At anything else (text that is not
// JSON, a byte-order mark, a number beyond a double) it stops and says so, and the caller reads the
// text again with the library, whose messages are the ones users know. Until it stops, each event
// it gave is one the library gives at the same place of the text: a refusal the handler raised
// from them is the library's refusal too.
//
// Why a reader of our own and not simdjson's, as fast as this: its parsers take the whole text in
// one padded buffer and keep an index of its every bracket, comma and quote; at a million
// parameters that is 303 MiB of text and its index resident beside the product, which its own DOM
// parse alone already takes past the memory a load may take (872 of 870 MiB), and a file could no
// longer be read, followed and cancelled a piece at a time.
#pragma once

#include "ModelFile/ModelBuilder.h"
#include "ModelFile/TextSource.h"

#include <emmintrin.h>

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor::modelfile {

/// The handler takes Value(const Scalar&), Key(std::string_view), Begin(bool array, std::size_t
/// offset of its bracket) and End(), as the model builder does.
template <class Handler> class JsonScanner {
public:
  JsonScanner(TextSource& source, Handler& handler) : _source(source), _handler(handler) {}

  /// True when the text was one JSON value (surrounded by white space only) and every event went
  /// to the handler; false where the library is to read it instead. Whatever the handler throws
  /// goes through.
  bool Scan();

private:
  enum class Token : std::uint8_t { Done, Incomplete, Bad };
  /// What the text holds next: a value, an object's key, or what follows a value.
  enum class Next : std::uint8_t { Value, Key, AfterValue };

  /// Moves `p` past white space: false at the text's end. The piece being read runs from `p` to
  /// `_e`; a piece that ends gives way to the next.
  bool SkipSpace(const char*& p);
  /// Makes more of the text available, keeping the bytes from `from` (a token begun there, which
  /// the caller then reads again from the new `p`): false when there is no more.
  bool More(const char* from, const char*& p);
  /// Reads the token at `p` with `read(p)`, taking more of the text while it runs past the piece.
  template <class Read> bool Whole(const char*& p, Read read);

  /// The string whose quote is at `p`; `p` moves past its closing quote.
  Token ReadString(const char*& p, std::string_view& text);
  Token ReadEscaped(const char*& p, const char* start, const char* at, std::string_view& text);
  Token ReadNumber(const char*& p, Scalar& number);
  Token ReadLiteral(const char*& p, Scalar& literal);

  TextSource& _source;
  Handler& _handler;
  const char* _e = nullptr;
  bool _final = false;
  /// The open containers, 1 for an object.
  std::vector<std::uint8_t> _open;
  /// The text of a string with escapes, decoded.
  std::string _decoded;
};

namespace scan {

inline bool IsSpace(char c) {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

inline bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

/// The bytes of the well-formed UTF-8 character at `p` (at most `available` of them), 0 when it is
/// ill-formed, and -1 when it may run past the bytes available.
inline int Utf8Length(const unsigned char* p, std::size_t available) {
  const unsigned char lead = p[0];
  int length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (int i = 1; i < length; ++i) {
    if (static_cast<std::size_t>(i) >= available) return -1;
    const unsigned char c = p[i];
    if (c < (i == 1 ? low : 0x80) || c > (i == 1 ? high : 0xBF)) return 0;
  }
  return length;
}

/// What the escape "\\c" stands for when it is one character; 0 for 'u' and any other.
inline char Unescaped(char c) {
  switch (c) {
  case '"':
  case '\\':
  case '/':
    return c;
  case 'b':
    return '\b';
  case 'f':
    return '\f';
  case 'n':
    return '\n';
  case 'r':
    return '\r';
  case 't':
    return '\t';
  default:
    return 0;
  }
}

/// 10^0 to 10^22, each a double exactly.
inline constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

inline int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// The four hex digits at `p` as a number; -1 when they are not.
inline long FourHex(const char* p) {
  long value = 0;
  for (int i = 0; i < 4; ++i) {
    const int digit = HexDigit(p[i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

inline void AppendUtf8(std::string& text, unsigned long code) {
  if (code < 0x80) {
    text += static_cast<char>(code);
  } else if (code < 0x800) {
    text += static_cast<char>(0xC0 | (code >> 6));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    text += static_cast<char>(0xE0 | (code >> 12));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    text += static_cast<char>(0xF0 | (code >> 18));
    text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    text += static_cast<char>(0x80 | (code & 0x3F));
  }
}

/// The first byte from `p` that ends a plain run of a string: a quote, a backslash, a control
/// character or the first byte of a multi-byte character; `e` when there is none before it.
inline const char* EndOfPlainRun(const char* p, const char* e) {
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  // Signed, bytes from 0x80 on are below the space, as the control characters are.
  const __m128i space = _mm_set1_epi8(' ');
  while (e - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stops = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                                       _mm_cmplt_epi8(bytes, space));
    if (const int mask = _mm_movemask_epi8(stops); mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
    p += 16;
  }
  while (p < e) {
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) return p;
    ++p;
  }
  return e;
}

/// The first byte from `p` that is no white space, or `e`.
inline const char* EndOfSpace(const char* p, const char* e) {
  const __m128i blank = _mm_set1_epi8(' ');
  const __m128i newline = _mm_set1_epi8('\n');
  const __m128i tab = _mm_set1_epi8('\t');
  const __m128i carriageReturn = _mm_set1_epi8('\r');
  while (e - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i spaces =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, blank), _mm_cmpeq_epi8(bytes, newline)),
                     _mm_or_si128(_mm_cmpeq_epi8(bytes, tab), _mm_cmpeq_epi8(bytes, carriageReturn)));
    if (const int mask = _mm_movemask_epi8(spaces) ^ 0xFFFF; mask != 0) {
      return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
    p += 16;
  }
  while (p < e && IsSpace(*p))
    ++p;
  return p;
}

} // namespace scan

template <class Handler> bool JsonScanner<Handler>::More(const char* from, const char*& p) {
  _source.next = from;
  const bool more = !_final && _source.Refill(static_cast<std::size_t>(_e - from));
  if (!more) _final = true;
  p = _source.next;
  _e = _source.end;
  return more;
}

template <class Handler> inline bool JsonScanner<Handler>::SkipSpace(const char*& p) {
  // Between the tokens of indented text there is one space, or none, or a line's end and its
  // indentation.
  if (p<_e&& static_cast<unsigned char>(*p)> ' ') return true;
  if (_e - p >= 2 && *p == ' ' && static_cast<unsigned char>(p[1]) > ' ') {
    ++p;
    return true;
  }
  while (true) {
    p = scan::EndOfSpace(p, _e);
    if (p < _e) return true;
    if (!More(_e, p)) return false;
  }
}

template <class Handler> template <class Read> inline bool JsonScanner<Handler>::Whole(const char*& p, Read read) {
  while (true) {
    switch (read(p)) {
    case Token::Done:
      return true;
    case Token::Bad:
      return false;
    case Token::Incomplete:
      if (_final) return false;
      More(p, p);
      break;
    }
  }
}

template <class Handler> bool JsonScanner<Handler>::Scan() {
  const char* p = nullptr;
  _e = nullptr;
  _final = false;
  _open.clear();
  if (!SkipSpace(p)) return false;
  // The library skips a byte-order mark; rare enough to leave to it.
  if (static_cast<unsigned char>(*p) == 0xEF) return false;
  Next next = Next::Value;
  while (true) {
    // Only a value that holds no other may end the text here: a string, a number or a literal.
    if (!SkipSpace(p)) return next == Next::AfterValue && _open.empty();
    switch (next) {
    case Next::Value: {
      const char c = *p;
      if (c == '"') {
        std::string_view text;
        if (!Whole(p, [&](const char*& at) { return ReadString(at, text); })) return false;
        _handler.Value(Scalar{Scalar::Kind::String, false, 0.0, text});
        next = Next::AfterValue;
        break;
      }
      if (c == '{' || c == '[') {
        const bool array = c == '[';
        _handler.Begin(array, _source.OffsetOf(p));
        ++p;
        if (!SkipSpace(p)) return false;
        if (*p == (array ? ']' : '}')) {
          ++p;
          _handler.End();
          if (_open.empty()) return !SkipSpace(p);
          next = Next::AfterValue;
          break;
        }
        _open.push_back(array ? 0 : 1);
        next = array ? Next::Value : Next::Key;
        break;
      }
      Scalar scalar{Scalar::Kind::Null};
      if (c == '-' || scan::IsDigit(c)) {
        if (!Whole(p, [&](const char*& at) { return ReadNumber(at, scalar); })) return false;
      } else if (!Whole(p, [&](const char*& at) { return ReadLiteral(at, scalar); })) {
        return false;
      }
      _handler.Value(scalar);
      next = Next::AfterValue;
      break;
    }
    case Next::Key: {
      if (*p != '"') return false;
      std::string_view key;
      if (!Whole(p, [&](const char*& at) { return ReadString(at, key); })) return false;
      _handler.Key(key);
      if (!SkipSpace(p) || *p != ':') return false;
      ++p;
      next = Next::Value;
      break;
    }
    case Next::AfterValue: {
      // More after the value that holds all others.
      if (_open.empty()) return false;
      const char c = *p++;
      const bool object = _open.back() != 0;
      if (c == ',') {
        next = object ? Next::Key : Next::Value;
        break;
      }
      if (c != (object ? '}' : ']')) return false;
      _open.pop_back();
      _handler.End();
      // The text ends with the value that holds all others.
      if (_open.empty()) return !SkipSpace(p);
      break;
    }
    }
  }
}

template <class Handler>
typename JsonScanner<Handler>::Token JsonScanner<Handler>::ReadString(const char*& at, std::string_view& text) {
  const char* start = at + 1;
  const char* p = start;
  while (true) {
    p = scan::EndOfPlainRun(p, _e);
    if (p == _e) return Token::Incomplete;
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"') {
      text = std::string_view(start, static_cast<std::size_t>(p - start));
      at = p + 1;
      return Token::Done;
    }
    if (c == '\\') return ReadEscaped(at, start, p, text);
    if (c < 0x20) return Token::Bad;
    const int length = scan::Utf8Length(reinterpret_cast<const unsigned char*>(p), static_cast<std::size_t>(_e - p));
    if (length < 0) return Token::Incomplete;
    if (length == 0) return Token::Bad;
    p += length;
  }
}

template <class Handler>
typename JsonScanner<Handler>::Token JsonScanner<Handler>::ReadEscaped(const char*& at, const char* start,
                                                                       const char* p, std::string_view& text) {
  _decoded.assign(start, p);
  while (true) {
    const char* run = p;
    p = scan::EndOfPlainRun(p, _e);
    _decoded.append(run, p);
    if (p == _e) return Token::Incomplete;
    const auto c = static_cast<unsigned char>(*p);
    if (c == '"') {
      text = _decoded;
      at = p + 1;
      return Token::Done;
    }
    if (c < 0x20) return Token::Bad;
    if (c >= 0x80) {
      const int length = scan::Utf8Length(reinterpret_cast<const unsigned char*>(p), static_cast<std::size_t>(_e - p));
      if (length < 0) return Token::Incomplete;
      if (length == 0) return Token::Bad;
      _decoded.append(p, static_cast<std::size_t>(length));
      p += length;
      continue;
    }
    // A backslash, and what it stands for.
    if (_e - p < 2) return Token::Incomplete;
    if (const char plain = scan::Unescaped(p[1]); plain != 0) {
      _decoded += plain;
      p += 2;
      continue;
    }
    if (p[1] != 'u') return Token::Bad;
    if (_e - p < 6) return Token::Incomplete;
    const long code = scan::FourHex(p + 2);
    if (code < 0 || (code >= 0xDC00 && code <= 0xDFFF)) return Token::Bad;
    if (code < 0xD800 || code > 0xDBFF) {
      scan::AppendUtf8(_decoded, static_cast<unsigned long>(code));
      p += 6;
      continue;
    }
    // A high surrogate, which a low one must follow at once.
    if (_e - p < 12) return Token::Incomplete;
    if (p[6] != '\\' || p[7] != 'u') return Token::Bad;
    const long low = scan::FourHex(p + 8);
    if (low < 0xDC00 || low > 0xDFFF) return Token::Bad;
    scan::AppendUtf8(_decoded, 0x10000 + ((static_cast<unsigned long>(code) - 0xD800) << 10) +
                                   (static_cast<unsigned long>(low) - 0xDC00));
    p += 12;
  }
}

template <class Handler>
typename JsonScanner<Handler>::Token JsonScanner<Handler>::ReadNumber(const char*& at, Scalar& number) {
  const char* p = at;
  const char* e = _e;
  const bool negative = *p == '-';
  if (negative) ++p;
  // The grammar of JSON: -? (0 | [1-9][0-9]*) (. [0-9]+)? ([eE] [+-]? [0-9]+)?, and the digits as
  // a whole number as long as they fit in one.
  if (p == e) return _final ? Token::Bad : Token::Incomplete;
  std::uint64_t digits = 0;
  int digitCount = 0;
  int fractionDigits = 0;
  if (*p == '0') {
    ++p;
  } else if (scan::IsDigit(*p)) {
    for (; p < e && scan::IsDigit(*p); ++p, ++digitCount)
      digits = digits * 10 + static_cast<unsigned>(*p - '0');
  } else {
    return Token::Bad;
  }
  const int wholeDigits = digitCount;
  bool integer = true;
  if (p < e && *p == '.') {
    integer = false;
    ++p;
    const char* fraction = p;
    for (; p < e && scan::IsDigit(*p); ++p) {
      // Leading zeros of a number below 1 add no digit.
      if (digitCount > 0 || *p != '0') ++digitCount;
      digits = digits * 10 + static_cast<unsigned>(*p - '0');
    }
    if (p == fraction) return p == e && !_final ? Token::Incomplete : Token::Bad;
    fractionDigits = static_cast<int>(p - fraction);
  }
  bool exponent = false;
  if (p < e && (*p == 'e' || *p == 'E')) {
    integer = false;
    exponent = true;
    ++p;
    if (p < e && (*p == '+' || *p == '-')) ++p;
    const char* exponentDigits = p;
    while (p < e && scan::IsDigit(*p))
      ++p;
    if (p == exponentDigits) return p == e && !_final ? Token::Incomplete : Token::Bad;
  }
  // The number may go on in the next piece.
  if (p == e && !_final) return Token::Incomplete;
  if (integer && !negative && wholeDigits == 20) {
    // Twenty digits may still be a 64-bit integer, or wrapped round in `digits`.
    const auto [end, failure] = std::from_chars(at, p, digits);
    if (failure == std::errc() && end == p) {
      number = Scalar{Scalar::Kind::Integer, false, static_cast<double>(digits)};
      at = p;
      return Token::Done;
    }
  }
  if (integer && wholeDigits <= 19) {
    // As the library reads a whole number: as a 64-bit integer when it is one, and then made a
    // double; "-0" is the integer 0. Nineteen digits always fit in 64 bits.
    if (!negative) {
      number = Scalar{Scalar::Kind::Integer, false, static_cast<double>(digits)};
      at = p;
      return Token::Done;
    }
    if (digits <= std::uint64_t{1} << 63) {
      const auto value = static_cast<std::int64_t>(std::uint64_t{0} - digits);
      number = Scalar{Scalar::Kind::Integer, false, static_cast<double>(value)};
      at = p;
      return Token::Done;
    }
  }
  if (!integer && !exponent && digitCount <= 15 && fractionDigits <= 22) {
    // Fifteen digits or fewer are a double exactly, as is a power of ten up to 10^22: one division
    // gives the double nearest to the text, as a correct reading does.
    const double value = static_cast<double>(digits) / scan::kPowersOfTen[fractionDigits];
    number = Scalar{Scalar::Kind::Float, false, negative ? -value : value};
    at = p;
    return Token::Done;
  }
  double value = 0.0;
  const auto [end, failure] = std::from_chars(at, p, value);
  // Beyond a double (or below its least), the library's own reading decides.
  if (failure != std::errc() || end != p) return Token::Bad;
  number = Scalar{Scalar::Kind::Float, false, value};
  at = p;
  return Token::Done;
}

template <class Handler>
typename JsonScanner<Handler>::Token JsonScanner<Handler>::ReadLiteral(const char*& at, Scalar& literal) {
  std::string_view word;
  switch (*at) {
  case 't':
    word = "true";
    literal = Scalar{Scalar::Kind::Boolean, true};
    break;
  case 'f':
    word = "false";
    literal = Scalar{Scalar::Kind::Boolean, false};
    break;
  case 'n':
    word = "null";
    literal = Scalar{Scalar::Kind::Null};
    break;
  default:
    return Token::Bad;
  }
  const auto available = static_cast<std::size_t>(_e - at);
  if (available < word.size()) {
    return !_final && word.starts_with(std::string_view(at, available)) ? Token::Incomplete : Token::Bad;
  }
  if (std::string_view(at, word.size()) != word) return Token::Bad;
  at += word.size();
  return Token::Done;
}

} // namespace qor::modelfile
