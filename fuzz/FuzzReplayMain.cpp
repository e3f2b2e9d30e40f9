// The replay program of a fuzz target, for builds without libFuzzer: it runs the target once on
// every file given, or on every file in the folders given, so that the seed corpus and each input
// that once failed stay tests of the normal suite.
#include "FuzzCheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::vector<std::filesystem::path> InputsOf(const std::filesystem::path& given) {
  if (!std::filesystem::is_directory(given)) return {given};
  std::vector<std::filesystem::path> inputs;
  for (const auto& entry : std::filesystem::directory_iterator(given))
    // Dot files keep empty folders in version control; they are no inputs.
    if (entry.is_regular_file() && entry.path().filename().string().front() != '.') inputs.push_back(entry.path());
  // A stable order, so that a failure names the same input on every machine.
  std::sort(inputs.begin(), inputs.end());
  return inputs;
}

} // namespace

int main(int argc, char** argv) {
  int replayed = 0;
  for (int i = 1; i < argc; ++i) {
    if (!std::filesystem::exists(argv[i])) continue;
    for (const std::filesystem::path& input : InputsOf(argv[i])) {
      std::ifstream stream(input, std::ios::binary);
      if (!stream) {
        std::cerr << input.string() << ": cannot be read\n";
        return 2;
      }
      const std::string bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
      // The name comes first, so that the input that stops the run is the last one printed.
      std::cerr << "replaying " << input.string() << '\n';
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++replayed;
    }
  }
  std::cout << replayed << " inputs replayed\n";
  return replayed > 0 ? 0 : 2;
}
