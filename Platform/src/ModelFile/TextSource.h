// The text of a model file as the readers take it: from memory or from a file, a piece at a time,
// stopped at a NUL byte, past a size limit or when the load is cancelled.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace qor {
class WorkProgress;
}

namespace qor::modelfile {

/// Where the parser's input comes from. The input moves `next` up to `end` and asks Refill for
/// more; the source stops early at a NUL byte (which JSON text never holds, and which the parser
/// would take for the end) and past its size limit, and says so afterwards. A reader that needs a
/// token whole keeps the tail of the piece it has begun: the next piece starts with those bytes.
class TextSource {
public:
  enum class Stop { None, NulByte, TooLarge, ReadFailure, Cancelled };

  /// The share of a followed load that reading and building from the text stand for; linking the
  /// paths takes the rest.
  static constexpr double kReadingShare = 0.95;

  virtual ~TextSource() = default;

  const char* next = nullptr;
  const char* end = nullptr;

  /// Takes the next piece of the text, which begins with the last `keep` bytes of the piece being
  /// read; false at the text's end or when the source stops, the piece then holding those bytes
  /// alone (which may have moved).
  bool Refill(std::size_t keep = 0);
  /// Back to the text's start, as before the first piece, for another reading of it.
  void Rewind();

  /// The offset of the next byte the input will take.
  std::size_t Offset() const { return OffsetOf(next); }
  /// The offset of a byte of the piece being read.
  std::size_t OffsetOf(const char* byte) const { return _base + static_cast<std::size_t>(byte - _pieceStart); }
  /// The bytes handed to the input so far, the piece being read included.
  std::size_t Handed() const { return _base + static_cast<std::size_t>(end - _pieceStart); }
  Stop Stopped() const { return _stop; }
  std::size_t StopOffset() const { return _stopOffset; }
  int ReadError() const { return _readError; }
  std::uint64_t MaxBytes() const { return _maxBytes; }

  /// "line:column" of the byte at `offset` (of the end, for an offset past it).
  virtual std::string LineAndColumn(std::size_t offset) = 0;

  /// Follows the reading (the pieces read), and makes it stop when cancelled.
  void Follow(WorkProgress* progress) { _progress = progress; }
  WorkProgress* Progress() const { return _progress; }

protected:
  explicit TextSource(std::uint64_t maxBytes) : _maxBytes(maxBytes) {}
  /// The share of the text read so far, for the progress.
  virtual double Fraction() const = 0;
  /// The next piece of the text, beginning with the last `keep` bytes of the piece given before,
  /// then as many new bytes as the source gives at a time, none at its end; false with errno set
  /// when it cannot be read, `piece` then holding the kept bytes.
  virtual bool ReadPiece(std::string_view& piece, std::size_t keep) = 0;
  /// Makes the next piece the text's first.
  virtual void RewindPieces() = 0;

private:
  const char* _pieceStart = nullptr;
  std::size_t _base = 0;
  std::uint64_t _maxBytes;
  WorkProgress* _progress = nullptr;
  Stop _stop = Stop::None;
  std::size_t _stopOffset = 0;
  int _readError = 0;
};

class MemorySource final : public TextSource {
public:
  /// Hands `text` over in pieces of `pieceBytes` when it is not 0 (as a file is read, for the
  /// readers' tests), otherwise whole, or a mebibyte at a time when the reading is followed.
  explicit MemorySource(std::string_view text, std::size_t pieceBytes = 0)
      : TextSource(0), _text(text), _pieceBytes(pieceBytes) {}

  std::string LineAndColumn(std::size_t offset) override;

private:
  bool ReadPiece(std::string_view& piece, std::size_t keep) override;
  void RewindPieces() override { _given = 0; }
  double Fraction() const override;

  std::string_view _text;
  std::size_t _pieceBytes;
  std::size_t _given = 0;
};

class FileSource final : public TextSource {
public:
  static constexpr std::size_t kPieceBytes = 1 << 20;

  /// Takes over `descriptor`, which it closes.
  FileSource(int descriptor, std::uint64_t maxBytes);

  /// The size the file had when it was opened, for the progress.
  void ExpectBytes(std::uint64_t size) { _expected = size; }
  ~FileSource() override;
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  /// Reads the file again from its start: positions are needed for refusals only, and counting
  /// lines as the text goes by would slow every load down.
  std::string LineAndColumn(std::size_t offset) override;

private:
  /// Reads a mebibyte after the bytes kept, or as many bytes as are kept when more are (so that a
  /// token longer than a piece is read in pieces that double, not read again a piece at a time).
  bool ReadPiece(std::string_view& piece, std::size_t keep) override;
  void RewindPieces() override {
    _read = 0;
    _held = 0;
  }
  double Fraction() const override;

  int _descriptor;
  std::unique_ptr<char[]> _buffer;
  std::size_t _capacity = kPieceBytes;
  /// The bytes of the buffer the last piece holds, and the file's bytes read so far.
  std::size_t _held = 0;
  std::uint64_t _read = 0;
  std::uint64_t _expected = 0;
};

/// The input the JSON library's lexer reads through, one character at a time.
class SourceInput {
public:
  using char_type = char;

  explicit SourceInput(TextSource& source) : _source(&source) {}

  std::char_traits<char>::int_type get_character() {
    if (_source->next == _source->end && !_source->Refill()) return std::char_traits<char>::eof();
    return std::char_traits<char>::to_int_type(*_source->next++);
  }

private:
  TextSource* _source;
};

} // namespace qor::modelfile
