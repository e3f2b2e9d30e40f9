// The public face of the atomic save: a whole text at once, or written piece by piece.
#include "Platform/AtomicSave.h"

#include "Files/AtomicFile.h"

namespace qor {

// Hands a one-shot save to WriteFileAtomically with the system's file operations, and runs a
// piecewise save through the one AtomicSave the writer holds. Open must succeed before Write or
// Commit, which otherwise fail with an error. A failed Write, a Commit whatever its outcome, and
// Discard all drop the save, so the writer takes no more bytes until it is opened again.
bool SaveFileAtomically(const std::filesystem::path& file, std::string_view contents, std::string& error,
                        const SaveOptions& options) {
  return WriteFileAtomically(file, contents, error, SystemFileOperations(), options);
}

class AtomicFileWriter::Save : public AtomicSave {};

AtomicFileWriter::AtomicFileWriter() = default;
// Defaulted here, where Save is complete: the unique_ptr needs that to delete it.
AtomicFileWriter::~AtomicFileWriter() = default;
AtomicFileWriter::AtomicFileWriter(AtomicFileWriter&&) noexcept = default;
AtomicFileWriter& AtomicFileWriter::operator=(AtomicFileWriter&&) noexcept = default;

bool AtomicFileWriter::Open(const std::filesystem::path& file, std::string& error, const SaveOptions& options) {
  // A save still held from an earlier Open is destroyed here, even if Begin then fails.
  _save = std::make_unique<Save>();
  if (_save->Begin(file, options, error)) return true;
  _save.reset();
  return false;
}

bool AtomicFileWriter::Write(std::string_view bytes, std::string& error) {
  if (!_save) {
    error = "cannot save: no file is open to write";
    return false;
  }
  if (_save->Write(bytes, error)) return true;
  _save.reset();
  return false;
}

bool AtomicFileWriter::Commit(std::string& error) {
  if (!_save) {
    error = "cannot save: no file is open to write";
    return false;
  }
  const bool done = _save->Finish(error);
  _save.reset();
  return done;
}

void AtomicFileWriter::Discard() {
  _save.reset();
}

bool AtomicFileWriter::IsOpen() const {
  return _save && _save->IsOpen();
}

} // namespace qor
