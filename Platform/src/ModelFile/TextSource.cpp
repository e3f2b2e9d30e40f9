// The text of a model file, read a piece at a time.
#include "ModelFile/TextSource.h"

#include "Platform/WorkProgress.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace qor::modelfile {

namespace {

/// Line and column (from 1, the column in bytes) over a text read in pieces. A line ends at LF, at
/// CR LF, or at a lone CR, as editors count them.
class LinePosition {
public:
  void Advance(std::string_view bytes) {
    // The flag outlives the call, so a CR at the end of one piece and the LF opening the next
    // still count as one line end. For "a\r\nb" the CR moves to 2:1, the LF leaves it there, and b
    // brings 2:2.
    for (char c : bytes) {
      if (c == '\n') {
        if (!_afterCarriageReturn) NewLine();
        _afterCarriageReturn = false;
      } else if (c == '\r') {
        NewLine();
        _afterCarriageReturn = true;
      } else {
        ++_column;
        _afterCarriageReturn = false;
      }
    }
  }
  std::string Text() const { return std::to_string(_line) + ":" + std::to_string(_column); }

private:
  void NewLine() {
    ++_line;
    _column = 1;
  }

  std::size_t _line = 1;
  std::size_t _column = 1;
  bool _afterCarriageReturn = false;
};

} // namespace

bool TextSource::Refill(std::size_t keep) {
  // A stop holds until Rewind: each later call gives back only the kept bytes and reads nothing
  // more.
  if (_stop != Stop::None) {
    next = end - keep;
    return false;
  }
  // Taken before the read, since the assignments to `_base`, `_pieceStart` and `end` below change
  // what Handed() returns.
  const std::size_t handed = Handed();
  if (_progress && !_progress->Advance(kReadingShare * Fraction())) {
    _stop = Stop::Cancelled;
    _stopOffset = handed;
    next = end - keep;
    return false;
  }
  std::string_view piece;
  const bool read = ReadPiece(piece, keep);
  // The kept bytes may have moved: from here on the piece is at least those.
  _base = handed - keep;
  _pieceStart = piece.data();
  next = piece.data();
  end = next + keep;
  if (!read) {
    _stop = Stop::ReadFailure;
    _readError = errno;
    _stopOffset = handed;
    return false;
  }
  std::string_view added = piece.substr(keep);
  // Written as a subtraction so that no sum can overflow, with the min keeping it from wrapping
  // below zero. With a limit of 10 and 8 bytes handed, 2 more pass and 3 stop the source. The
  // piece that goes over is withheld whole, as `end` still covers the kept bytes alone.
  if (_maxBytes != 0 && added.size() > _maxBytes - std::min<std::uint64_t>(handed, _maxBytes)) {
    _stop = Stop::TooLarge;
    _stopOffset = _maxBytes;
    return false;
  }
  // The bytes before the NUL are still handed over, so this call can return true and only the next
  // one false. With 100 bytes handed and "ab", NUL, "c" added, the piece ends after "ab" and the
  // stop offset is 102.
  if (const void* nul = added.empty() ? nullptr : std::memchr(added.data(), 0, added.size())) {
    _stop = Stop::NulByte;
    added = added.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - added.data()));
    _stopOffset = handed + added.size();
  }
  end = added.data() + added.size();
  // Nothing added while the stop is still None means the plain end of the text.
  return !added.empty();
}

void TextSource::Rewind() {
  RewindPieces();
  next = end = _pieceStart = nullptr;
  _base = 0;
  _stop = Stop::None;
  _stopOffset = 0;
  _readError = 0;
}

std::string MemorySource::LineAndColumn(std::size_t offset) {
  LinePosition position;
  position.Advance(_text.substr(0, std::min(offset, _text.size())));
  return position.Text();
}

bool MemorySource::ReadPiece(std::string_view& piece, std::size_t keep) {
  // A followed read takes a mebibyte at a time, to tell how far it got.
  const std::size_t size = _pieceBytes != 0 ? _pieceBytes : Progress() ? std::size_t{1} << 20 : _text.size();
  // With 10 bytes of text, pieces of 4, 4 given and 1 kept, the piece is bytes 3 to 7 and `_given`
  // becomes 8.
  const std::size_t from = std::min(_given, _text.size());
  // The bytes kept are those just before: the text is whole in memory.
  piece = _text.substr(from - keep, keep + std::min(size, _text.size() - from));
  _given = from + (piece.size() - keep);
  return true;
}

double MemorySource::Fraction() const {
  return _text.empty() ? 1.0 : static_cast<double>(_given) / static_cast<double>(_text.size());
}

FileSource::FileSource(int descriptor, std::uint64_t maxBytes)
    : TextSource(maxBytes), _descriptor(descriptor), _buffer(std::make_unique_for_overwrite<char[]>(kPieceBytes)) {}

FileSource::~FileSource() {
  ::close(_descriptor);
}

std::string FileSource::LineAndColumn(std::size_t offset) {
  // The read buffer serves as scratch here and the current piece is overwritten, so reading on
  // needs a Rewind first. `_read` stays as it was, since pread takes its own offset.
  LinePosition position;
  std::size_t done = 0;
  while (done < offset) {
    const ssize_t got =
        ::pread(_descriptor, _buffer.get(), std::min(kPieceBytes, offset - done), static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    position.Advance(std::string_view(_buffer.get(), static_cast<std::size_t>(got)));
    done += static_cast<std::size_t>(got);
  }
  return position.Text();
}

bool FileSource::ReadPiece(std::string_view& piece, std::size_t keep) {
  const std::size_t wanted = std::max(kPieceBytes, keep);
  // `keep` may not exceed `_held`, as the kept bytes are the tail of what the buffer holds.
  // Keeping 3 MiB asks for 3 MiB more, hence a buffer of 6 MiB.
  if (keep + wanted > _capacity) {
    auto larger = std::make_unique_for_overwrite<char[]>(keep + wanted);
    std::memcpy(larger.get(), _buffer.get() + (_held - keep), keep);
    _buffer = std::move(larger);
    _capacity = keep + wanted;
  } else if (keep > 0) {
    // memmove, because the tail and its new place overlap when more than half of the held bytes
    // are kept.
    std::memmove(_buffer.get(), _buffer.get() + (_held - keep), keep);
  }
  // Set before reading, so that a failed read leaves `piece` and `_held` describing the kept
  // bytes.
  _held = keep;
  piece = std::string_view(_buffer.get(), keep);
  while (true) {
    const ssize_t got = ::pread(_descriptor, _buffer.get() + keep, wanted, static_cast<off_t>(_read));
    if (got >= 0) {
      _read += static_cast<std::uint64_t>(got);
      _held = keep + static_cast<std::size_t>(got);
      piece = std::string_view(_buffer.get(), _held);
      return true;
    }
    if (errno != EINTR) return false;
  }
}

double FileSource::Fraction() const {
  // A size of 0 gives no share to work out, and a file that grew since it was opened is capped at
  // 1.
  return _expected == 0 ? 0.0 : std::min(1.0, static_cast<double>(Handed()) / static_cast<double>(_expected));
}

} // namespace qor::modelfile
