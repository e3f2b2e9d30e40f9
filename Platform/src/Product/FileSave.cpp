// The one way the programs write a user's file.
#include "Platform/FileSave.h"

#include "Product/AtomicFile.h"

namespace qor {

bool SaveFileAtomically(const std::filesystem::path& file, const std::string& contents, std::string& error) {
  return WriteFileAtomically(file, contents, error);
}

} // namespace qor
