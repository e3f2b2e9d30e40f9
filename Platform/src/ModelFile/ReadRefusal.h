// What a refusal of a model file says: where (a JSON pointer, or a place of the text) and what is
// wrong, with the file's texts quoted short and readable.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace qor::modelfile {

/// A refusal of the file: the JSON pointer of the faulty part and what is wrong with it.
struct ModelFileError {
  std::string pointer;
  std::string what;
};

/// A refusal at a place of the text (given as line and column) rather than at a JSON path.
struct TextError {
  std::size_t offset;
  std::string what;
};

/// Refuses the file: throws a ModelFileError.
[[noreturn]] void Fail(const std::string& pointer, const std::string& what);

/// `token` as a JSON pointer writes it ('~' as "~0", '/' as "~1").
std::string EscapePointerToken(std::string_view token);

/// "/<index>": the token of a JSON pointer that names an array's element. Built piece by piece, as
/// GCC 12 at -O3 takes "/" + a number's text for an overlapping copy (a false -Wrestrict).
std::string IndexToken(std::size_t index);

/// At most `limit` bytes of `text`, cut at a character boundary and marked when cut, so that a
/// message stays readable whatever size the file's texts are.
std::string Abridged(const std::string& text, std::size_t limit);

/// `text` as a JSON string, abridged when long.
std::string Quoted(const std::string& text);

/// The names, comma separated.
std::string JoinNames(const std::vector<std::string>& names);

/// `text` with each byte that starts no well-formed UTF-8 character written as \xNN, so that a
/// message quoting a file's bad bytes is itself valid text.
std::string WellFormed(const std::string& text);

/// The library's message without its "[json.exception...]" and "parse error at ..." prefixes,
/// cut to a readable length and with the file's bad bytes escaped.
std::string SyntaxReason(const std::string& message);

} // namespace qor::modelfile
