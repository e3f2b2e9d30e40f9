// What the fuzz targets share: the check that stops a run when a property of the code under test
// breaks, so that the fuzzer (or the replay test) reports the input that broke it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

/// The entry point every target defines; libFuzzer or the replay program calls it once per input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace zundrel::fuzz {

/// Stops the process with a report: to a fuzzer, an aborted run is a failing input.
[[noreturn]] inline void Broken(const char* file, int line, const std::string& what) {
  std::fprintf(stderr, "%s:%d: property broken: %s\n", file, line, what.c_str());
  std::abort();
}

inline std::string_view AsText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

} // namespace zundrel::fuzz

#define FUZZ_CHECK(condition, what)                                                                                    \
  do {                                                                                                                 \
    if (!(condition)) ::zundrel::fuzz::Broken(__FILE__, __LINE__, std::string(#condition) + ": " + (what));            \
  } while (false)
