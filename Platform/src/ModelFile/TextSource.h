// The text of a model file as the JSON library's lexer reads it: from memory or from a file, a
// piece at a time, stopped at a NUL byte, past a size limit or when the load is cancelled.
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
/// would take for the end) and past its size limit, and says so afterwards.
class TextSource {
public:
  enum class Stop { None, NulByte, TooLarge, ReadFailure, Cancelled };

  /// The share of a followed load that reading and building from the text stand for; linking the
  /// paths takes the rest.
  static constexpr double kReadingShare = 0.95;

  virtual ~TextSource() = default;

  const char* next = nullptr;
  const char* end = nullptr;

  /// Takes the next piece of the text; false at its end or when the source stops.
  bool Refill();

  /// The offset of the next byte the input will take.
  std::size_t Offset() const { return _base + static_cast<std::size_t>(next - _pieceStart); }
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
  /// The next piece of the text, empty at its end; false with errno set when it cannot be read.
  virtual bool ReadPiece(std::string_view& piece) = 0;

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
  explicit MemorySource(std::string_view text) : TextSource(0), _text(text) {}

  std::string LineAndColumn(std::size_t offset) override;

private:
  /// The whole text at once; a followed read takes it a mebibyte at a time, to tell how far it got.
  bool ReadPiece(std::string_view& piece) override;
  double Fraction() const override;

  std::string_view _text;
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
  bool ReadPiece(std::string_view& piece) override;
  double Fraction() const override;

  int _descriptor;
  std::unique_ptr<char[]> _buffer;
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
