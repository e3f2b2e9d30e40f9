// The word '-' of the command line: a model or a journal read from standard input instead of a file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zundrel {

/// What messages call standard input where they would name a file.
inline constexpr const char* kStandardInputName = "standard input";

/// True for the word that names standard input.
bool IsStandardInput(const std::string& argument);

/// The whole of standard input as a text, at most `maxBytes` of it (0: no limit); nothing, with
/// `error` saying why, when it holds more or cannot be read. It is read once: a second call is
/// refused, since what it held is gone.
std::optional<std::string> ReadStandardInput(std::uint64_t maxBytes, std::string& error);

} // namespace zundrel
