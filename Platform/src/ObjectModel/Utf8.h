// Internal to the object model: character boundaries of UTF-8 texts.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace qor::utf8 {

/// Bytes taken by the character starting at `offset`: 1 to 4 for a well-formed sequence. A byte that
/// starts no well-formed sequence (stray continuation, overlong form, surrogate, truncated end)
/// counts as one character of its own, so that every text has a definite length and is kept as is.
std::size_t CharacterSize(std::string_view text, std::size_t offset);

/// Byte offset of each character, followed by the text's size.
std::vector<std::size_t> CharacterOffsets(std::string_view text);

std::size_t CharacterCount(std::string_view text);

} // namespace qor::utf8
