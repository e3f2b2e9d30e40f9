// Reads standard input whole, within the size the command line allows.
#include "StandardInput.h"

#include <array>
#include <iostream>

namespace zundrel {

// Callers test an argument for '-' and then take the whole stream in one call; a flag kept for the
// life of the process refuses any later call, even after a failed first one.
bool IsStandardInput(const std::string& argument) {
  return argument == "-";
}

std::optional<std::string> ReadStandardInput(std::uint64_t maxBytes, std::string& error) {
  static bool read = false;
  if (read) {
    error = std::string(kStandardInputName) + ": named more than once ('-'); it can be read only once";
    return std::nullopt;
  }
  read = true;
  std::istream& in = std::cin;
  std::string text;
  std::array<char, 1 << 16> piece{};
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    // The last read usually comes up short and fails the stream, yet its bytes still count and are
    // appended.
    const auto got = static_cast<std::size_t>(in.gcount());
    // Checked before appending: with a limit of 100000, a second full piece would make 131072 and
    // is refused.
    if (maxBytes != 0 && text.size() + got > maxBytes) {
      error = std::string(kStandardInputName) + ": too large to load (more than " + std::to_string(maxBytes) +
              " bytes; --max-model-size allows more)";
      return std::nullopt;
    }
    text.append(piece.data(), got);
  }
  if (in.bad()) {
    error = std::string(kStandardInputName) + ": cannot be read";
    return std::nullopt;
  }
  return text;
}

} // namespace zundrel
