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

bool TextSource::Refill() {
  if (_stop != Stop::None) return false;
  _base += static_cast<std::size_t>(end - _pieceStart);
  if (_progress && !_progress->Advance(kReadingShare * Fraction())) {
    _stop = Stop::Cancelled;
    _stopOffset = _base;
    return false;
  }
  std::string_view piece;
  if (!ReadPiece(piece)) {
    _stop = Stop::ReadFailure;
    _readError = errno;
    _stopOffset = _base;
    return false;
  }
  if (_maxBytes != 0 && piece.size() > _maxBytes - std::min(_base, _maxBytes)) {
    _stop = Stop::TooLarge;
    _stopOffset = _maxBytes;
    return false;
  }
  if (const void* nul = piece.empty() ? nullptr : std::memchr(piece.data(), 0, piece.size())) {
    _stop = Stop::NulByte;
    piece = piece.substr(0, static_cast<std::size_t>(static_cast<const char*>(nul) - piece.data()));
    _stopOffset = _base + piece.size();
  }
  _pieceStart = piece.data();
  next = piece.data();
  end = next + piece.size();
  return !piece.empty();
}

std::string MemorySource::LineAndColumn(std::size_t offset) {
  LinePosition position;
  position.Advance(_text.substr(0, std::min(offset, _text.size())));
  return position.Text();
}

bool MemorySource::ReadPiece(std::string_view& piece) {
  const std::size_t size = Progress() ? std::size_t{1} << 20 : _text.size();
  piece = _text.substr(std::min(_given, _text.size()), size);
  _given += piece.size();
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

bool FileSource::ReadPiece(std::string_view& piece) {
  while (true) {
    const ssize_t got = ::read(_descriptor, _buffer.get(), kPieceBytes);
    if (got >= 0) {
      piece = std::string_view(_buffer.get(), static_cast<std::size_t>(got));
      return true;
    }
    if (errno != EINTR) return false;
  }
}

double FileSource::Fraction() const {
  return _expected == 0 ? 0.0 : std::min(1.0, static_cast<double>(Handed()) / static_cast<double>(_expected));
}

} // namespace qor::modelfile
