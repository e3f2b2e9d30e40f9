// Reads and checks a model file in one pass: the JSON library's parser hands over its events one
// by one and the product is built from them as they come, without a document tree in between, so
// that a product of a million parameters loads in less time than the library takes to build its
// tree, and in a fraction of that tree's memory.
#include "Product/ModelFileReader.h"

#include "ObjectModel/Utf8.h"
#include "Parameters/QORParameterServices.h"
#include "Platform/WorkProgress.h"
#include "Product/ModelParameter.h"
#include "Product/NavigationInstance.h"
#include "Product/ParameterClasses.h"
#include "Product/ParameterDictionary.h"

#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <span>
#include <unordered_map>
#include <unordered_set>

namespace qor {

namespace {

using nlohmann::json;

/// A refusal of the file: the JSON pointer of the faulty part and what is wrong with it.
struct ModelFileError {
  std::string pointer;
  std::string what;
};

/// A refusal at a place of the text (given as line and column) rather than at a JSON path.
struct TextError {
  std::size_t offset;
  std::string what;
};

[[noreturn]] void Fail(const std::string& pointer, const std::string& what) {
  throw ModelFileError{pointer, what};
}

std::string EscapePointerToken(std::string_view token) {
  std::string escaped;
  for (char c : token) {
    if (c == '~') {
      escaped += "~0";
    } else if (c == '/') {
      escaped += "~1";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

/// At most `limit` bytes of `text`, cut at a character boundary and marked when cut, so that a
/// message stays readable whatever size the file's texts are.
std::string Abridged(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t cut = 0;
  while (cut + utf8::CharacterSize(text, cut) <= limit)
    cut += utf8::CharacterSize(text, cut);
  return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string Quoted(const std::string& text) {
  constexpr std::size_t kShownBytes = 80;
  if (text.size() <= kShownBytes) return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
  const std::string head = Abridged(text, kShownBytes);
  const std::size_t mark = head.rfind("... (");
  return json(head.substr(0, mark)).dump(-1, ' ', false, json::error_handler_t::replace) + head.substr(mark);
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names)
    joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

/// `text` with each byte that starts no well-formed UTF-8 character written as \xNN, so that a
/// message quoting a file's bad bytes is itself valid text.
std::string WellFormed(const std::string& text) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string written;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t size = utf8::CharacterSize(text, i);
    const auto byte = static_cast<unsigned char>(text[i]);
    if (size == 1 && byte >= 0x80) {
      written += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xF];
    } else {
      written.append(text, i, size);
    }
    i += size;
  }
  return written;
}

// ---------------------------------------------------------------------------------------------
// The text, read a piece at a time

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

  bool Refill() {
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

  std::string LineAndColumn(std::size_t offset) override {
    LinePosition position;
    position.Advance(_text.substr(0, std::min(offset, _text.size())));
    return position.Text();
  }

private:
  /// The whole text at once; a followed read takes it a mebibyte at a time, to tell how far it got.
  bool ReadPiece(std::string_view& piece) override {
    const std::size_t size = Progress() ? std::size_t{1} << 20 : _text.size();
    piece = _text.substr(std::min(_given, _text.size()), size);
    _given += piece.size();
    return true;
  }
  double Fraction() const override {
    return _text.empty() ? 1.0 : static_cast<double>(_given) / static_cast<double>(_text.size());
  }

  std::string_view _text;
  std::size_t _given = 0;
};

class FileSource final : public TextSource {
public:
  static constexpr std::size_t kPieceBytes = 1 << 20;

  /// Takes over `descriptor`, which it closes.
  FileSource(int descriptor, std::uint64_t maxBytes)
      : TextSource(maxBytes), _descriptor(descriptor), _buffer(std::make_unique_for_overwrite<char[]>(kPieceBytes)) {}

  /// The size the file had when it was opened, for the progress.
  void ExpectBytes(std::uint64_t size) { _expected = size; }
  ~FileSource() override { ::close(_descriptor); }
  FileSource(const FileSource&) = delete;
  FileSource& operator=(const FileSource&) = delete;

  /// Reads the file again from its start: positions are needed for refusals only, and counting
  /// lines as the text goes by would slow every load down.
  std::string LineAndColumn(std::size_t offset) override {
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

private:
  bool ReadPiece(std::string_view& piece) override {
    while (true) {
      const ssize_t got = ::read(_descriptor, _buffer.get(), kPieceBytes);
      if (got >= 0) {
        piece = std::string_view(_buffer.get(), static_cast<std::size_t>(got));
        return true;
      }
      if (errno != EINTR) return false;
    }
  }

  double Fraction() const override {
    return _expected == 0 ? 0.0 : std::min(1.0, static_cast<double>(Handed()) / static_cast<double>(_expected));
  }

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

// ---------------------------------------------------------------------------------------------
// Fields and containers of the format

enum class Field : std::uint8_t {
  Other,
  Format,
  Version,
  Settings,
  Root,
  DisplayBO,
  ParameterReorder,
  Decimals,
  Formats,
  Default,
  Pattern,
  Id,
  Title,
  Parameters,
  Children,
  Publications,
  Name,
  Target,
  Class,
  Type,
  Role,
  Description,
  ValueMode,
  Value,
  DisplayUnit,
  Min,
  Max,
  Tolerances,
  Precisions,
  Authorized,
  Multiple,
  NavigationOf,
  Mode,
  Percent,
};

constexpr std::array<std::string_view, 34> kFieldNames = {"",
                                                          "format",
                                                          "version",
                                                          "settings",
                                                          "root",
                                                          "displayBO",
                                                          "parameterReorder",
                                                          "decimals",
                                                          "formats",
                                                          "default",
                                                          "pattern",
                                                          "id",
                                                          "title",
                                                          "parameters",
                                                          "children",
                                                          "publications",
                                                          "name",
                                                          "target",
                                                          "class",
                                                          "type",
                                                          "role",
                                                          "description",
                                                          "valueMode",
                                                          "value",
                                                          "displayUnit",
                                                          "min",
                                                          "max",
                                                          "tolerances",
                                                          "precisions",
                                                          "authorized",
                                                          "multiple",
                                                          "navigationOf",
                                                          "mode",
                                                          "percent"};

std::string_view NameOf(Field field) {
  return kFieldNames[static_cast<std::size_t>(field)];
}

constexpr std::uint64_t Bit(Field field) {
  return std::uint64_t{1} << static_cast<unsigned>(field);
}

/// What a JSON array or object of the file is, which says what its members mean.
enum class Container : std::uint8_t {
  Document,
  Settings,
  Decimals,
  Formats,
  Format,
  Object,
  ParameterList,
  ChildList,
  PublicationList,
  Publication,
  Entry,
  Limit,
  Spread,
  ValueList,
  Skipped,
};

/// The fields a container of that kind knows; any other member is read and left alone.
std::span<const Field> FieldsOf(Container container) {
  static constexpr Field kDocument[] = {Field::Format, Field::Version, Field::Settings, Field::Root};
  static constexpr Field kSettings[] = {Field::DisplayBO, Field::ParameterReorder, Field::Decimals, Field::Formats};
  static constexpr Field kFormat[] = {Field::Default, Field::Pattern};
  static constexpr Field kObject[] = {Field::Id, Field::Title, Field::Parameters, Field::Children, Field::Publications};
  static constexpr Field kPublication[] = {Field::Name, Field::Target};
  static constexpr Field kEntry[] = {Field::Id,          Field::Class,       Field::Type,      Field::Title,
                                     Field::Role,        Field::Description, Field::ValueMode, Field::Value,
                                     Field::DisplayUnit, Field::Min,         Field::Max,       Field::Tolerances,
                                     Field::Precisions,  Field::Authorized,  Field::Multiple,  Field::Parameters,
                                     Field::NavigationOf};
  static constexpr Field kLimit[] = {Field::Value, Field::Mode};
  static constexpr Field kSpread[] = {Field::Min, Field::Max, Field::Percent};
  switch (container) {
  case Container::Document:
    return kDocument;
  case Container::Settings:
    return kSettings;
  case Container::Format:
    return kFormat;
  case Container::Object:
    return kObject;
  case Container::Publication:
    return kPublication;
  case Container::Entry:
    return kEntry;
  case Container::Limit:
    return kLimit;
  case Container::Spread:
    return kSpread;
  default:
    return {};
  }
}

/// The field a key names, whatever the container; Other for none. Keys are short and a million
/// entries repeat them, so they are told apart by their size first.
Field AnyFieldNamed(std::string_view key) {
  const char* text = key.data();
  const auto same = [text](const char* name, std::size_t size) { return std::memcmp(text, name, size) == 0; };
  switch (key.size()) {
  case 2:
    if (same("id", 2)) return Field::Id;
    break;
  case 3:
    if (same("min", 3)) return Field::Min;
    if (same("max", 3)) return Field::Max;
    break;
  case 4:
    if (same("type", 4)) return Field::Type;
    if (same("role", 4)) return Field::Role;
    if (same("mode", 4)) return Field::Mode;
    if (same("name", 4)) return Field::Name;
    if (same("root", 4)) return Field::Root;
    break;
  case 5:
    if (same("title", 5)) return Field::Title;
    if (same("value", 5)) return Field::Value;
    if (same("class", 5)) return Field::Class;
    break;
  case 6:
    if (same("format", 6)) return Field::Format;
    if (same("target", 6)) return Field::Target;
    break;
  case 7:
    if (same("percent", 7)) return Field::Percent;
    if (same("version", 7)) return Field::Version;
    if (same("default", 7)) return Field::Default;
    if (same("pattern", 7)) return Field::Pattern;
    if (same("formats", 7)) return Field::Formats;
    break;
  case 8:
    if (same("multiple", 8)) return Field::Multiple;
    if (same("children", 8)) return Field::Children;
    if (same("settings", 8)) return Field::Settings;
    if (same("decimals", 8)) return Field::Decimals;
    break;
  case 9:
    if (same("valueMode", 9)) return Field::ValueMode;
    if (same("displayBO", 9)) return Field::DisplayBO;
    break;
  case 10:
    if (same("tolerances", 10)) return Field::Tolerances;
    if (same("precisions", 10)) return Field::Precisions;
    if (same("authorized", 10)) return Field::Authorized;
    if (same("parameters", 10)) return Field::Parameters;
    break;
  case 11:
    if (same("displayUnit", 11)) return Field::DisplayUnit;
    if (same("description", 11)) return Field::Description;
    break;
  case 12:
    if (same("navigationOf", 12)) return Field::NavigationOf;
    if (same("publications", 12)) return Field::Publications;
    break;
  case 16:
    if (same("parameterReorder", 16)) return Field::ParameterReorder;
    break;
  default:
    break;
  }
  return Field::Other;
}

/// The known fields of each kind of container, as bits.
std::array<std::uint64_t, 15> FieldsByContainer() {
  std::array<std::uint64_t, 15> fields{};
  for (std::size_t container = 0; container < fields.size(); ++container) {
    for (Field field : FieldsOf(static_cast<Container>(container)))
      fields[container] |= Bit(field);
  }
  return fields;
}

Field FieldNamed(Container container, std::string_view key) {
  static const std::array<std::uint64_t, 15> known = FieldsByContainer();
  const Field field = AnyFieldNamed(key);
  return known[static_cast<std::size_t>(container)] & Bit(field) ? field : Field::Other;
}

/// The fields an entry may hold only as a parameter: a navigation instance stands for the
/// parameter it names and has none of its own.
constexpr std::uint64_t kParameterOnlyFields =
    Bit(Field::Type) | Bit(Field::Role) | Bit(Field::Description) | Bit(Field::ValueMode) | Bit(Field::Value) |
    Bit(Field::DisplayUnit) | Bit(Field::Min) | Bit(Field::Max) | Bit(Field::Tolerances) | Bit(Field::Precisions) |
    Bit(Field::Authorized) | Bit(Field::Multiple) | Bit(Field::Parameters);

/// A JSON value as the library hands it over.
struct Scalar {
  enum class Kind : std::uint8_t { Null, Boolean, Integer, Float, String, Container };
  Kind kind;
  bool flag = false;
  double number = 0.0;
  std::string_view text = {};

  bool IsNumber() const { return kind == Kind::Integer || kind == Kind::Float; }
  bool IsWhole() const { return kind == Kind::Integer || (kind == Kind::Float && std::trunc(number) == number); }
};

/// A value kept until its parameter's type is known (the type may come after it in the entry).
struct HeldScalar {
  Scalar::Kind kind = Scalar::Kind::Null;
  bool flag = false;
  double number = 0.0;
  std::string text;

  void Take(const Scalar& scalar) {
    kind = scalar.kind;
    flag = scalar.flag;
    number = scalar.number;
    if (scalar.kind == Scalar::Kind::String) {
      text.assign(scalar.text);
    } else {
      text.clear();
    }
  }
  bool IsNumber() const { return kind == Scalar::Kind::Integer || kind == Scalar::Kind::Float; }
};

/// What an entry of `parameters` holds, read member by member.
struct EntryDraft {
  std::uint64_t seen = 0;
  std::string id;
  std::string type;
  std::string navigationOf;
  // Kept as the parameter keeps them, so that they are copied once.
  InternedName className;
  CompactText title;
  CompactText role;
  CompactText description;
  InternedName displayUnit;
  int valueMode = 1;
  HeldScalar value;
  LimitState min;
  LimitState max;
  SpreadState tolerances;
  SpreadState precisions;
  std::vector<HeldScalar> authorized;
  std::vector<HeldScalar> multiple;
  std::vector<ProductNode_var> parameters;

  void Reset() {
    seen = 0;
    for (std::string* text : {&id, &type, &navigationOf})
      text->clear();
    className = InternedName();
    title = CompactText();
    role = CompactText();
    description = CompactText();
    displayUnit = InternedName();
    valueMode = 1;
    min = {};
    max = {};
    tolerances = {};
    precisions = {};
    authorized.clear();
    multiple.clear();
    parameters.clear();
  }
  bool Has(Field field) const { return (seen & Bit(field)) != 0; }
};

struct ObjectDraft {
  bool isRoot = false;
  std::uint64_t seen = 0;
  std::string id;
  std::string title;
  std::vector<ProductNode_var> parameters;
  std::vector<ProductNode_var> children;

  void Reset(bool root) {
    isRoot = root;
    seen = 0;
    id.clear();
    title.clear();
    parameters.clear();
    children.clear();
  }
};

struct FormatDraft {
  std::string defaultValue;
  std::string pattern;
};

struct PublicationDraft {
  std::string name;
  std::string target;
};

/// A container being read: what it is and which of its members or elements is being read.
struct Level {
  Container kind = Container::Skipped;
  bool array = false;
  /// Objects: the member being read, and its key when it names no known field.
  Field field = Field::Other;
  std::string key;
  /// Objects: the known fields read so far, and the other keys once there is one.
  std::uint64_t seen = 0;
  std::unique_ptr<std::unordered_set<std::string>> otherKeys;
  /// Arrays: the elements begun so far (the one being read is the last of them).
  std::size_t elements = 0;
  /// The draft this container fills (an index into the drafts of its kind).
  std::size_t draft = 0;
};

/// How deep objects and aggregations may nest. Saving and releasing a product walk its tree
/// recursively, so a hostile file must not be able to exhaust the stack.
constexpr std::size_t kMaxNesting = 100;

// ---------------------------------------------------------------------------------------------
// The reader

/// Builds a product from the parser's events. Every refusal throws: a ModelFileError naming the
/// JSON path, or a TextError naming an offset.
class ModelBuilder {
public:
  ModelBuilder() : _data(std::make_unique<ProductData>()) { _levels.resize(16); }

  // The parser's events, in the order of the text.
  /// A scalar value: a member's or an array element's.
  void Value(const Scalar& value) { OnScalar(value); }
  void Key(std::string_view name);
  /// An array or object begins, its bracket at `offset` of the text.
  void Begin(bool array, std::size_t offset) {
    _bracketOffset = offset;
    OnContainer(array);
  }
  void End() { OnEnd(); }

  /// Checks what only the whole document can tell and links paths; the product.
  std::unique_ptr<ProductData> Finish();

private:
  struct PendingNavigation {
    NavigationInstance* instance;
    std::string path;
  };
  struct PendingType {
    ModelParameter* parameter;
    std::string format;
  };

  Level& Top() { return _levels[_depth - 1]; }
  Level& Push(Container kind, bool array, std::size_t draft = 0);

  void OnScalar(const Scalar& scalar);
  void OnContainer(bool array);
  void OnEnd();
  /// Moves the array being read to its next element.
  void NextElement(Level& level) {
    if (level.array) ++level.elements;
  }

  // The value of a member (or element) of the top container: a scalar, or a container begun.
  void DocumentMember(Level& at, const Scalar& value);
  void SettingsMember(Level& at, const Scalar& value);
  void DecimalsMember(Level& at, const Scalar& value);
  void FormatsMember(Level& at, const Scalar& value);
  void FormatMember(Level& at, const Scalar& value);
  void ObjectMember(Level& at, const Scalar& value);
  void ListElement(Level& at, const Scalar& value);
  void PublicationMember(Level& at, const Scalar& value);
  void EntryMember(Level& at, const Scalar& value);
  void LimitMember(Level& at, const Scalar& value);
  void SpreadMember(Level& at, const Scalar& value);
  void ValueListElement(Level& at, const Scalar& value);
  /// Any value of a member that is no known field: a container is read through and left alone.
  void Skip(const Scalar& value);

  void EndObject(const Level& level);
  void EndEntry(const Level& level);
  void EndFormat(const Level& level);

  // Checks shared by the fields.
  std::string_view Text(const Scalar& value);
  /// Copies the text into `target`, which keeps its room from entry to entry (the lexer keeps its
  /// own the same way).
  void CopyText(const Scalar& value, std::string& target) { target.assign(Text(value)); }
  bool Flag(const Scalar& value);
  double Number(const Scalar& value);
  int Integer(const Scalar& value, int lowest, int highest);
  void CheckId(const std::string& id);
  void RequireContainer(const Scalar& value, bool array);
  /// The value for a type of that kind; a refusal names the field `field` of the entry at depth
  /// `depth` (and its element `index` for a list).
  StoredValue ReadValue(const HeldScalar& value, ValueKind kind, const std::string& typeName, std::size_t depth,
                        Field field, std::size_t index = kNoIndex);
  StoredList ReadValues(const std::vector<HeldScalar>& values, ValueKind kind, const std::string& typeName,
                        std::size_t depth, Field field);
  struct FoundType {
    QORICkeType* type = nullptr;
    const TypeNode* node = nullptr;
  };
  /// The type named in the entry at depth `depth`, or none when it names a format that the
  /// settings, not yet read, may still give.
  FoundType FindType(const EntryDraft& entry, std::size_t depth);

  static constexpr std::size_t kNoIndex = static_cast<std::size_t>(-1);

  // JSON paths, built only for messages.
  /// The path of the container at depth `depth` (0 the document).
  std::string PathOfLevel(std::size_t depth) const;
  /// The path of what the top container is reading.
  std::string PathHere() const { return PathOfLevel(_depth); }
  std::string PathOfField(std::size_t depth, Field field) const {
    return PathOfLevel(depth) + "/" + std::string(NameOf(field));
  }
  /// The path of a node of the finished tree.
  static std::string PathOfNode(const ProductNode& node);
  /// Refuses a repeated id among the children of the container at depth `depth`.
  [[noreturn]] void FailDuplicate(std::size_t depth, const ProductNode& duplicate,
                                  const std::vector<ProductNode_var>& parameters,
                                  const std::vector<ProductNode_var>& children);

  void ResolveTypes();
  void ResolveNavigations();
  void ResolvePublications();
  void IndexNavigations(const ProductNode& node);

  std::unique_ptr<ProductData> _data;
  std::size_t _bracketOffset = 0;
  std::vector<Level> _levels;
  std::size_t _depth = 0;
  /// Objects and aggregations open.
  std::size_t _nesting = 0;

  std::vector<EntryDraft> _entries;
  std::size_t _openEntries = 0;
  std::vector<ObjectDraft> _objects;
  std::size_t _openObjects = 0;
  FormatDraft _format;
  PublicationDraft _publication;

  bool _settingsRead = false;
  std::vector<PublicationDraft> _publications;
  std::vector<PendingNavigation> _navigations;
  std::vector<PendingType> _pendingTypes;
  /// The types entries named so far: a product holds few of them, named again and again.
  std::vector<std::pair<std::string, FoundType>> _typesByName;
};

Level& ModelBuilder::Push(Container kind, bool array, std::size_t draft) {
  if (_depth >= kMaxJsonNesting) {
    // The offset of the bracket just read.
    throw TextError{_bracketOffset, "nested deeper than " + std::to_string(kMaxJsonNesting) + " arrays and objects"};
  }
  if (_depth == _levels.size()) _levels.resize(_levels.size() * 2);
  Level& level = _levels[_depth++];
  level.kind = kind;
  level.array = array;
  level.field = Field::Other;
  level.key.clear();
  level.seen = 0;
  level.otherKeys.reset();
  level.elements = 0;
  level.draft = draft;
  return level;
}

std::string ModelBuilder::PathOfLevel(std::size_t depth) const {
  std::string path;
  for (std::size_t i = 0; i < depth && i < _depth; ++i) {
    const Level& level = _levels[i];
    if (level.array) {
      path += "/" + std::to_string(level.elements == 0 ? 0 : level.elements - 1);
    } else {
      path += "/" + EscapePointerToken(level.field == Field::Other ? std::string_view(level.key) : NameOf(level.field));
    }
  }
  return path;
}

std::string ModelBuilder::PathOfNode(const ProductNode& node) {
  const ProductNode* owner = node.Owner();
  if (!owner) return "/root";
  const std::vector<ProductNode_var>& parameters = owner->ChildParameters();
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].get() == &node) return PathOfNode(*owner) + "/parameters/" + std::to_string(i);
  }
  if (const auto* object = dynamic_cast<const ModelObject*>(owner)) {
    const std::vector<ProductNode_var>& children = object->ChildObjects();
    for (std::size_t i = 0; i < children.size(); ++i) {
      if (children[i].get() == &node) return PathOfNode(*owner) + "/children/" + std::to_string(i);
    }
  }
  return PathOfNode(*owner);
}

void ModelBuilder::FailDuplicate(std::size_t depth, const ProductNode& duplicate,
                                 const std::vector<ProductNode_var>& parameters,
                                 const std::vector<ProductNode_var>& children) {
  std::string path = PathOfLevel(depth);
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].get() == &duplicate) path += "/parameters/" + std::to_string(i);
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (children[i].get() == &duplicate) path += "/children/" + std::to_string(i);
  }
  Fail(path + "/id", "duplicate id " + Quoted(duplicate.Id()) + " among siblings");
}

/// The library's message without its "[json.exception...]" and "parse error at ..." prefixes,
/// cut to a readable length and with the file's bad bytes escaped.
std::string SyntaxReason(const std::string& message) {
  std::size_t detail = message.find("syntax error");
  std::size_t prefix = message.find("] ");
  std::string reason = detail != std::string::npos   ? message.substr(detail)
                       : prefix != std::string::npos ? message.substr(prefix + 2)
                                                     : message;
  // The library quotes what it read last, which may be a whole string of the file.
  return WellFormed(Abridged(reason, 300));
}

// ---------------------------------------------------------------------------------------------
// Checks of single values

std::string_view ModelBuilder::Text(const Scalar& value) {
  if (value.kind != Scalar::Kind::String) Fail(PathHere(), "must be a string");
  return value.text;
}

bool ModelBuilder::Flag(const Scalar& value) {
  if (value.kind != Scalar::Kind::Boolean) Fail(PathHere(), "must be true or false");
  return value.flag;
}

double ModelBuilder::Number(const Scalar& value) {
  if (!value.IsNumber()) Fail(PathHere(), "must be a number");
  return value.number;
}

int ModelBuilder::Integer(const Scalar& value, int lowest, int highest) {
  if (!value.IsWhole()) Fail(PathHere(), "must be a whole number");
  if (value.number < lowest || value.number > highest) {
    Fail(PathHere(), "must be from " + std::to_string(lowest) + " to " + std::to_string(highest));
  }
  return static_cast<int>(value.number);
}

void ModelBuilder::CheckId(const std::string& id) {
  if (id.empty()) Fail(PathHere(), "must not be empty");
  if (id.find('/') != std::string::npos) Fail(PathHere(), "must not hold '/'");
}

void ModelBuilder::RequireContainer(const Scalar& value, bool array) {
  if (value.kind != Scalar::Kind::Container || value.flag != array) {
    Fail(PathHere(), array ? "must be an array" : "must be an object");
  }
}

StoredValue ModelBuilder::ReadValue(const HeldScalar& value, ValueKind kind, const std::string& typeName,
                                    std::size_t depth, Field field, std::size_t index) {
  // Built only for a refusal: most values are fine.
  const auto pointer = [&] {
    return PathOfField(depth, field) + (index == kNoIndex ? std::string() : "/" + std::to_string(index));
  };
  switch (kind) {
  case ValueKind::Boolean:
    if (value.kind != Scalar::Kind::Boolean) Fail(pointer(), "must be true or false for " + typeName);
    return value.flag;
  case ValueKind::String:
    if (value.kind != Scalar::Kind::String) Fail(pointer(), "must be a string for " + typeName);
    return value.text;
  case ValueKind::Integer:
    if (!value.IsNumber() || std::trunc(value.number) != value.number) {
      Fail(pointer(), "must be a whole number for " + typeName);
    }
    // Beyond the int that SetIntegerValue takes, a value could be shown but never written back.
    if (!IsIntegerInRange(value.number)) Fail(pointer(), "must be from -2147483648 to 2147483647 for " + typeName);
    return IntegerOf(value.number);
  case ValueKind::Real:
  case ValueKind::Magnitude:
    if (!value.IsNumber()) Fail(pointer(), "must be a number (in MKS units) for " + typeName);
    return value.number;
  case ValueKind::None:
    break;
  }
  Fail(pointer(), typeName + " holds no values");
}

StoredList ModelBuilder::ReadValues(const std::vector<HeldScalar>& values, ValueKind kind, const std::string& typeName,
                                    std::size_t depth, Field field) {
  if (values.empty()) return std::nullopt;
  std::vector<StoredValue> read;
  read.reserve(values.size());
  for (std::size_t i = 0; i < values.size(); ++i)
    read.push_back(ReadValue(values[i], kind, typeName, depth, field, i));
  return read;
}

// ---------------------------------------------------------------------------------------------
// Events

void ModelBuilder::Key(std::string_view name) {
  Level& at = Top();
  const Field field = FieldNamed(at.kind, name);
  at.field = field;
  if (field != Field::Other) {
    if (at.seen & Bit(field)) Fail(PathHere(), "duplicate key " + Quoted(std::string(name)));
    at.seen |= Bit(field);
    return;
  }
  at.key = name;
  if (!at.otherKeys) at.otherKeys = std::make_unique<std::unordered_set<std::string>>();
  if (!at.otherKeys->insert(at.key).second) Fail(PathHere(), "duplicate key " + Quoted(at.key));
  if (at.kind == Container::Decimals && !FindMagnitudeDefinition(name)) {
    Fail(PathHere(), "unknown magnitude " + Quoted(at.key) + " (known: Length, Angle, Mass, Time)");
  }
}

void ModelBuilder::OnScalar(const Scalar& scalar) {
  if (_depth == 0) Fail("", "must be an object");
  Level& at = Top();
  NextElement(at);
  switch (at.kind) {
  case Container::Document:
    DocumentMember(at, scalar);
    break;
  case Container::Settings:
    SettingsMember(at, scalar);
    break;
  case Container::Decimals:
    DecimalsMember(at, scalar);
    break;
  case Container::Formats:
    FormatsMember(at, scalar);
    break;
  case Container::Format:
    FormatMember(at, scalar);
    break;
  case Container::Object:
    ObjectMember(at, scalar);
    break;
  case Container::ParameterList:
  case Container::ChildList:
  case Container::PublicationList:
    ListElement(at, scalar);
    break;
  case Container::Publication:
    PublicationMember(at, scalar);
    break;
  case Container::Entry:
    EntryMember(at, scalar);
    break;
  case Container::Limit:
    LimitMember(at, scalar);
    break;
  case Container::Spread:
    SpreadMember(at, scalar);
    break;
  case Container::ValueList:
    ValueListElement(at, scalar);
    break;
  case Container::Skipped:
    break;
  }
}

void ModelBuilder::OnContainer(bool array) {
  if (_depth == 0) {
    if (array) Fail("", "must be an object");
    Push(Container::Document, false);
    return;
  }
  // The member's handler sees a container and pushes the level that reads it.
  const std::size_t before = _depth;
  Level& at = Top();
  const Container parent = at.kind;
  Scalar container{Scalar::Kind::Container};
  container.flag = array;
  NextElement(at);
  switch (parent) {
  case Container::Document:
    DocumentMember(at, container);
    break;
  case Container::Settings:
    SettingsMember(at, container);
    break;
  case Container::Decimals:
    DecimalsMember(at, container);
    break;
  case Container::Formats:
    FormatsMember(at, container);
    break;
  case Container::Format:
    FormatMember(at, container);
    break;
  case Container::Object:
    ObjectMember(at, container);
    break;
  case Container::ParameterList:
  case Container::ChildList:
  case Container::PublicationList:
    ListElement(at, container);
    break;
  case Container::Publication:
    PublicationMember(at, container);
    break;
  case Container::Entry:
    EntryMember(at, container);
    break;
  case Container::Limit:
    LimitMember(at, container);
    break;
  case Container::Spread:
    SpreadMember(at, container);
    break;
  case Container::ValueList:
    ValueListElement(at, container);
    break;
  case Container::Skipped:
    Skip(container);
    break;
  }
  if (_depth == before) Skip(container);
}

void ModelBuilder::Skip(const Scalar& value) {
  if (value.kind == Scalar::Kind::Container) Push(Container::Skipped, value.flag);
}

void ModelBuilder::OnEnd() {
  const Level& level = Top();
  switch (level.kind) {
  case Container::Document:
    break;
  case Container::Settings:
    _settingsRead = true;
    break;
  case Container::Format:
    EndFormat(level);
    break;
  case Container::Object:
    EndObject(level);
    --_nesting;
    --_openObjects;
    break;
  case Container::Entry:
    EndEntry(level);
    --_openEntries;
    break;
  case Container::Publication:
    if (!(level.seen & Bit(Field::Name))) Fail(PathOfLevel(_depth - 1), "missing required field \"name\"");
    if (_publication.name.empty()) Fail(PathOfField(_depth - 1, Field::Name), "must not be empty");
    if (!(level.seen & Bit(Field::Target))) Fail(PathOfLevel(_depth - 1), "missing required field \"target\"");
    _publications.push_back(std::move(_publication));
    break;
  case Container::Limit:
    if (!(level.seen & Bit(Field::Mode))) Fail(PathOfLevel(_depth - 1), "missing required field \"mode\"");
    break;
  case Container::Spread:
    for (Field required : {Field::Min, Field::Max}) {
      if (!(level.seen & Bit(required))) {
        Fail(PathOfLevel(_depth - 1), "missing required field \"" + std::string(NameOf(required)) + "\"");
      }
    }
    break;
  case Container::ParameterList:
    // The list of an aggregation counts as a level of nesting.
    if (_levels[_depth - 2].kind == Container::Entry) --_nesting;
    break;
  default:
    break;
  }
  --_depth;
}

// ---------------------------------------------------------------------------------------------
// Members of each container

void ModelBuilder::DocumentMember(Level& at, const Scalar& value) {
  switch (at.field) {
  case Field::Format:
    if (Text(value) != "zundrel-model") Fail("/format", "must be \"zundrel-model\"");
    break;
  case Field::Version:
    if (Integer(value, 0, 1000000) != 1) Fail("/version", "unsupported version (this platform reads 1)");
    break;
  case Field::Settings:
    RequireContainer(value, false);
    Push(Container::Settings, false);
    break;
  case Field::Root:
    RequireContainer(value, false);
    if (_nesting >= kMaxNesting) Fail(PathHere(), "nested deeper than 100 objects and aggregations");
    if (_openObjects == _objects.size()) _objects.emplace_back();
    _objects[_openObjects].Reset(true);
    Push(Container::Object, false, _openObjects++);
    ++_nesting;
    break;
  default:
    Skip(value);
  }
}

void ModelBuilder::SettingsMember(Level& at, const Scalar& value) {
  ModelSettings& settings = _data->settings;
  switch (at.field) {
  case Field::DisplayBO:
    settings.displayBO = Flag(value);
    break;
  case Field::ParameterReorder:
    settings.parameterReorder = Flag(value);
    break;
  case Field::Decimals:
    RequireContainer(value, false);
    Push(Container::Decimals, false);
    break;
  case Field::Formats:
    RequireContainer(value, false);
    Push(Container::Formats, false);
    break;
  default:
    Skip(value);
  }
}

void ModelBuilder::DecimalsMember(Level& at, const Scalar& value) {
  _data->settings.decimals[at.key] = Integer(value, 0, 17);
}

void ModelBuilder::FormatsMember(Level&, const Scalar& value) {
  RequireContainer(value, false);
  _format = {};
  Push(Container::Format, false);
}

void ModelBuilder::FormatMember(Level& at, const Scalar& value) {
  switch (at.field) {
  case Field::Default:
    CopyText(value, _format.defaultValue);
    break;
  case Field::Pattern:
    CopyText(value, _format.pattern);
    break;
  default:
    Skip(value);
  }
}

void ModelBuilder::EndFormat(const Level&) {
  const std::string& name = _levels[_depth - 2].key;
  if (name.empty()) Fail(PathOfLevel(_depth - 1), "a format needs a name");
  StringFormat parsed{_format.defaultValue, _format.pattern};
  std::string error;
  auto compiled = CompiledFormat::Make(name, parsed.defaultValue, parsed.pattern, error);
  if (!compiled) Fail(PathOfField(_depth - 1, Field::Pattern), error);
  _data->settings.formats[name] = parsed;
  _data->AddFormattedType(name, ParameterDictionary::Instance().MakeFormattedType(std::move(compiled)));
}

void ModelBuilder::ObjectMember(Level& at, const Scalar& value) {
  ObjectDraft& object = _objects[at.draft];
  switch (at.field) {
  case Field::Id:
    CopyText(value, object.id);
    CheckId(object.id);
    break;
  case Field::Title:
    CopyText(value, object.title);
    break;
  case Field::Parameters:
    RequireContainer(value, true);
    Push(Container::ParameterList, true, at.draft);
    break;
  case Field::Children:
    RequireContainer(value, true);
    Push(Container::ChildList, true, at.draft);
    break;
  case Field::Publications:
    RequireContainer(value, true);
    Push(Container::PublicationList, true, at.draft);
    break;
  default:
    Skip(value);
  }
}

void ModelBuilder::ListElement(Level& at, const Scalar& value) {
  if (at.kind == Container::PublicationList && !_objects[at.draft].isRoot) {
    // An empty list is what generic writers give every object; only an entry is refused.
    Fail(PathOfLevel(_depth - 1), "publications belong to the root object only");
  }
  RequireContainer(value, false);
  switch (at.kind) {
  case Container::ParameterList:
    if (_openEntries == _entries.size()) _entries.emplace_back();
    _entries[_openEntries].Reset();
    Push(Container::Entry, false, _openEntries++);
    break;
  case Container::ChildList:
    if (_nesting >= kMaxNesting) Fail(PathHere(), "nested deeper than 100 objects and aggregations");
    if (_openObjects == _objects.size()) _objects.emplace_back();
    _objects[_openObjects].Reset(false);
    Push(Container::Object, false, _openObjects++);
    ++_nesting;
    break;
  default:
    _publication = {};
    Push(Container::Publication, false);
  }
}

void ModelBuilder::PublicationMember(Level& at, const Scalar& value) {
  switch (at.field) {
  case Field::Name:
    CopyText(value, _publication.name);
    break;
  case Field::Target:
    CopyText(value, _publication.target);
    break;
  default:
    Skip(value);
  }
}

void ModelBuilder::EntryMember(Level& at, const Scalar& value) {
  EntryDraft& entry = _entries[at.draft];
  entry.seen = at.seen;
  if ((at.seen & Bit(Field::NavigationOf)) && (Bit(at.field) & kParameterOnlyFields)) {
    Fail(PathHere(), "a navigation instance has no " + std::string(NameOf(at.field)) +
                         " of its own: it stands for the parameter it names");
  }
  switch (at.field) {
  case Field::Id:
    CopyText(value, entry.id);
    CheckId(entry.id);
    break;
  case Field::Class:
    entry.className = Text(value);
    break;
  case Field::Type:
    CopyText(value, entry.type);
    break;
  case Field::Title:
    entry.title = Text(value);
    break;
  case Field::Role:
    entry.role = Text(value);
    break;
  case Field::Description:
    entry.description = Text(value);
    break;
  case Field::DisplayUnit:
    entry.displayUnit = Text(value);
    break;
  case Field::NavigationOf:
    CopyText(value, entry.navigationOf);
    if (entry.seen & kParameterOnlyFields) {
      const Field first = static_cast<Field>(std::countr_zero(entry.seen & kParameterOnlyFields));
      Fail(PathOfField(_depth - 1, first), "a navigation instance has no " + std::string(NameOf(first)) +
                                               " of its own: it stands for the parameter it names");
    }
    break;
  case Field::ValueMode:
    entry.valueMode = Integer(value, 0, 2);
    break;
  case Field::Value:
    entry.value.Take(value);
    Skip(value);
    break;
  case Field::Min:
  case Field::Max:
    RequireContainer(value, false);
    Push(Container::Limit, false, at.draft);
    break;
  case Field::Tolerances:
  case Field::Precisions:
    RequireContainer(value, false);
    Push(Container::Spread, false, at.draft);
    break;
  case Field::Authorized:
  case Field::Multiple:
    RequireContainer(value, true);
    Push(Container::ValueList, true, at.draft);
    break;
  case Field::Parameters:
    RequireContainer(value, true);
    if (entry.Has(Field::Class) && entry.className != kAggregationClass) {
      Fail(PathHere(), std::string("only a ") + kAggregationClass + " holds parameters");
    }
    if (_nesting >= kMaxNesting) Fail(PathHere(), "nested deeper than 100 objects and aggregations");
    ++_nesting;
    Push(Container::ParameterList, true, at.draft);
    break;
  default:
    Skip(value);
  }
}

void ModelBuilder::LimitMember(Level& at, const Scalar& value) {
  EntryDraft& entry = _entries[at.draft];
  LimitState& limit = _levels[_depth - 2].field == Field::Min ? entry.min : entry.max;
  switch (at.field) {
  case Field::Value:
    limit.value = Number(value);
    break;
  case Field::Mode:
    limit.mode = Integer(value, 0, 3);
    break;
  default:
    Skip(value);
  }
}

void ModelBuilder::SpreadMember(Level& at, const Scalar& value) {
  EntryDraft& entry = _entries[at.draft];
  SpreadState& spread = _levels[_depth - 2].field == Field::Tolerances ? entry.tolerances : entry.precisions;
  switch (at.field) {
  case Field::Min:
    spread.min = Number(value);
    break;
  case Field::Max:
    spread.max = Number(value);
    break;
  case Field::Percent:
    spread.percent = Flag(value);
    break;
  default:
    Skip(value);
  }
}

void ModelBuilder::ValueListElement(Level& at, const Scalar& value) {
  EntryDraft& entry = _entries[at.draft];
  std::vector<HeldScalar>& values = _levels[_depth - 2].field == Field::Authorized ? entry.authorized : entry.multiple;
  values.emplace_back().Take(value);
  Skip(value);
}

// ---------------------------------------------------------------------------------------------
// Ends of objects and entries

void ModelBuilder::EndObject(const Level& level) {
  const std::size_t depth = _depth - 1;
  ObjectDraft& draft = _objects[level.draft];
  if (!(level.seen & Bit(Field::Id))) Fail(PathOfLevel(depth), "missing required field \"id\"");
  QORHandle<ModelObject> object = draft.isRoot ? QORHandle<ModelObject>::Adopt(new ProductRoot(draft.id, draft.title))
                                               : QORHandle<ModelObject>::Adopt(new ModelObject(draft.id, draft.title));
  if (const ProductNode* duplicate = object->AdoptChildren(std::move(draft.parameters), std::move(draft.children))) {
    FailDuplicate(depth, *duplicate, draft.parameters, draft.children);
  }
  draft.parameters.clear();
  draft.children.clear();
  if (draft.isRoot) {
    _data->root = QORHandle<ProductRoot>(static_cast<ProductRoot*>(object.get()));
  } else {
    _objects[_levels[depth - 2].draft].children.push_back(ProductNode_var(object.get()));
  }
}

ModelBuilder::FoundType ModelBuilder::FindType(const EntryDraft& entry, std::size_t depth) {
  const auto pointer = [&] { return PathOfField(depth, Field::Type); };
  const std::string& name = entry.type;
  for (const auto& [known, found] : _typesByName) {
    if (known == name) return found;
  }
  QORICkeType* type = ParameterDictionary::Instance().FindParameterType(name);
  constexpr std::string_view suffix = kFormattedStringTypeName;
  const bool formatted = name.size() > suffix.size() && name.ends_with(suffix);
  if (!type && formatted) {
    type = _data->FormattedTypeOf(name.substr(0, name.size() - suffix.size()));
    if (!type && !_settingsRead) return {};
    if (!type) Fail(pointer(), "unknown type " + Quoted(name) + ": its format is not among settings.formats");
  }
  if (!type) {
    Fail(pointer(), "unknown type " + Quoted(name) +
                        " (known: " + JoinNames(ParameterDictionary::Instance().ParameterTypeNames()) +
                        ", or <Format>FormattedStringParameter)");
  }
  const FoundType found{type, TypeNode::Of(type)};
  _typesByName.emplace_back(name, found);
  return found;
}

void ModelBuilder::EndEntry(const Level& level) {
  const std::size_t depth = _depth - 1;
  EntryDraft& entry = _entries[level.draft];
  entry.seen = level.seen;
  if (!entry.Has(Field::Id)) Fail(PathOfLevel(depth), "missing required field \"id\"");
  // The list that holds this entry belongs to an object or to an aggregation entry.
  const Level& list = _levels[depth - 1];
  const Level& holder = _levels[depth - 2];
  std::vector<ProductNode_var>& siblings =
      holder.kind == Container::Entry ? _entries[list.draft].parameters : _objects[list.draft].parameters;

  if (entry.Has(Field::NavigationOf)) {
    const std::string_view className = entry.Has(Field::Class) ? std::string_view(entry.className) : kUsageClass;
    if (!IsNavigationClass(className)) {
      Fail(PathOfField(depth, Field::Class),
           "unknown class " + Quoted(std::string(className)) + " for a navigation instance");
    }
    auto instance =
        QORHandle<NavigationInstance>::Adopt(new NavigationInstance(std::move(entry.id), className, entry.title));
    _navigations.push_back({instance.get(), std::move(entry.navigationOf)});
    siblings.push_back(ProductNode_var(instance.get()));
    return;
  }

  const std::string_view className = entry.Has(Field::Class) ? std::string_view(entry.className) : kPlmParameterClass;
  if (!IsParameterClass(className)) {
    Fail(PathOfField(depth, Field::Class), "unknown class " + Quoted(std::string(className)) +
                                               " (known: " + kPlmParameterClass + ", " + kUsageClass + ", " +
                                               kAggregationClass + ", " + kComputedClass + ")");
  }
  if (!entry.Has(Field::Type)) Fail(PathOfLevel(depth), "missing required field \"type\"");
  const FoundType found = FindType(entry, depth);
  QORICkeType* type = found.type;
  // A format the settings may still give holds texts, as every format does.
  const TypeNode* typeNode = found.node;
  const ValueKind kind = typeNode ? typeNode->Kind() : ValueKind::String;

  ParameterState state;
  state.title = std::move(entry.title);
  state.role = std::move(entry.role);
  state.description = std::move(entry.description);
  state.valueMode = entry.valueMode;
  if (entry.Has(Field::Value)) state.value = ReadValue(entry.value, kind, entry.type, depth, Field::Value);
  if (!entry.displayUnit.empty()) {
    const MagnitudeDefinition* magnitude = typeNode ? typeNode->Magnitude() : nullptr;
    if (!magnitude) Fail(PathOfField(depth, Field::DisplayUnit), entry.type + " has no units");
    if (!magnitude->FindUnit(entry.displayUnit)) {
      Fail(PathOfField(depth, Field::DisplayUnit),
           "unknown unit " + Quoted(entry.displayUnit.Str()) + " for " + std::string(magnitude->name));
    }
    state.displayUnit = entry.displayUnit;
  }
  state.min = entry.min;
  state.max = entry.max;
  if (!QORPLMParameterPrivateServices::IsRangeConsistent(state.min.value, state.min.mode, state.max.value,
                                                         state.max.mode)) {
    Fail(PathOfLevel(depth), "the limits min and max contradict each other");
  }
  if (entry.Has(Field::Tolerances)) state.tolerances = entry.tolerances;
  if (entry.Has(Field::Precisions)) state.precisions = entry.precisions;
  state.authorized = ReadValues(entry.authorized, kind, entry.type, depth, Field::Authorized);
  state.multiple = ReadValues(entry.multiple, kind, entry.type, depth, Field::Multiple);
  if (entry.Has(Field::Parameters) && className != kAggregationClass) {
    Fail(PathOfField(depth, Field::Parameters), std::string("only a ") + kAggregationClass + " holds parameters");
  }

  QORHandle<ModelParameter> parameter;
  if (type) {
    parameter = QORHandle<ModelParameter>::Adopt(
        new ModelParameter(std::move(entry.id), className, QORHandle<QORICkeType>(type), *typeNode, std::move(state)));
  } else {
    // Stands in until the settings give the format.
    QORHandle<QORICkeType> text(ParameterDictionary::Instance().FindParameterType("StringParameter"));
    parameter = QORHandle<ModelParameter>::Adopt(
        new ModelParameter(std::move(entry.id), className, text, *TypeNode::Of(text.get()), std::move(state)));
  }
  if (!type) {
    const std::size_t formatSize = entry.type.size() - std::string_view(kFormattedStringTypeName).size();
    _pendingTypes.push_back({parameter.get(), entry.type.substr(0, formatSize)});
  }
  if (const ProductNode* duplicate = parameter->AdoptChildren(std::move(entry.parameters))) {
    FailDuplicate(depth, *duplicate, entry.parameters, {});
  }
  entry.parameters.clear();
  siblings.push_back(ProductNode_var(parameter.get()));
}

// ---------------------------------------------------------------------------------------------
// The whole document

std::unique_ptr<ProductData> ModelBuilder::Finish() {
  const Level& document = _levels[0];
  if (!(document.seen & Bit(Field::Format))) Fail("", "missing required field \"format\"");
  if (!(document.seen & Bit(Field::Version))) Fail("", "missing required field \"version\"");
  if (!(document.seen & Bit(Field::Root))) Fail("", "missing required field \"root\"");
  _settingsRead = true;
  ResolveTypes();
  ResolveNavigations();
  ResolvePublications();
  IndexNavigations(*_data->root);
  return std::move(_data);
}

void ModelBuilder::ResolveTypes() {
  for (const PendingType& pending : _pendingTypes) {
    QORICkeType* type = _data->FormattedTypeOf(pending.format);
    if (!type) {
      const std::string name = pending.format + std::string(kFormattedStringTypeName);
      Fail(PathOfNode(*pending.parameter) + "/type",
           "unknown type " + Quoted(name) + ": its format is not among settings.formats");
    }
    pending.parameter->ReplaceFormattedType(QORHandle<QORICkeType>(type));
  }
}

void ModelBuilder::ResolveNavigations() {
  for (const PendingNavigation& pending : _navigations) {
    ProductNode* target = _data->Find(pending.path);
    const auto where = [&] { return PathOfNode(*pending.instance) + "/navigationOf"; };
    if (!target) Fail(where(), "the path " + Quoted(pending.path) + " names nothing");
    if (!dynamic_cast<ModelParameter*>(target) && !dynamic_cast<NavigationInstance*>(target)) {
      Fail(where(), "the path " + Quoted(pending.path) + " names an object, not a parameter");
    }
    pending.instance->SetTarget(target);
  }
  // Each instance is walked once: a walk stops at an instance whose parameter an earlier walk
  // found, so that long chains load in linear time; an instance met twice in one walk is a cycle.
  std::unordered_map<const NavigationInstance*, std::size_t> walkOf;
  walkOf.reserve(_navigations.size());
  std::vector<NavigationInstance*> walked;
  for (std::size_t walk = 0; walk < _navigations.size(); ++walk) {
    NavigationInstance* start = _navigations[walk].instance;
    walked.clear();
    ProductNode* node = start;
    ModelParameter* end = nullptr;
    while (auto* instance = dynamic_cast<NavigationInstance*>(node)) {
      const auto [met, first] = walkOf.emplace(instance, walk);
      if (!first && met->second != walk) {
        end = instance->ResolvedParameter();
        break;
      }
      if (!first) {
        Fail(PathOfNode(*start) + "/navigationOf",
             "navigation cycle: " + Abridged(start->Path(), 200) + " leads back to itself");
      }
      walked.push_back(instance);
      node = instance->Target();
    }
    if (!end) end = dynamic_cast<ModelParameter*>(node);
    for (NavigationInstance* instance : walked)
      instance->SetResolvedParameter(end);
  }
}

void ModelBuilder::ResolvePublications() {
  _data->root->ReservePorts(_publications.size());
  for (std::size_t i = 0; i < _publications.size(); ++i) {
    const PublicationDraft& pending = _publications[i];
    const auto pointer = [i](const char* field) { return "/root/publications/" + std::to_string(i) + field; };
    if (_data->root->FindPort(pending.name)) {
      Fail(pointer("/name"), "duplicate publication name " + Quoted(pending.name));
    }
    ProductNode* target = _data->Find(pending.target);
    if (!target) Fail(pointer("/target"), "the path " + Quoted(pending.target) + " names nothing");
    auto* parameter = dynamic_cast<ModelParameter*>(target);
    if (!parameter) Fail(pointer("/target"), "the path " + Quoted(pending.target) + " names no parameter");
    _data->root->AddPort(pending.name, parameter);
  }
}

void ModelBuilder::IndexNavigations(const ProductNode& node) {
  if (_navigations.empty()) return;
  for (const ProductNode_var& child : node.ChildParameters()) {
    if (auto* instance = dynamic_cast<NavigationInstance*>(child.get())) _data->root->IndexNavigation(*instance);
    IndexNavigations(*child);
  }
  for (const ProductNode_var& child : node.ChildObjectList())
    IndexNavigations(*child);
}

// ---------------------------------------------------------------------------------------------
// The parser

/// Hands nlohmann::json's SAX events to the builder as the parser reads them. Every refusal of the
/// builder throws through the parser, which keeps nothing.
class ParserEvents {
public:
  ParserEvents(ModelBuilder& builder, TextSource& source) : _builder(builder), _source(source) {}

  bool null() { return Value({Scalar::Kind::Null}); }
  bool boolean(bool value) { return Value({Scalar::Kind::Boolean, value}); }
  bool number_integer(json::number_integer_t value) {
    return Value({Scalar::Kind::Integer, false, static_cast<double>(value)});
  }
  bool number_unsigned(json::number_unsigned_t value) {
    return Value({Scalar::Kind::Integer, false, static_cast<double>(value)});
  }
  bool number_float(json::number_float_t value, const std::string&) {
    return Value({Scalar::Kind::Float, false, value});
  }
  bool string(std::string& value) { return Value({Scalar::Kind::String, false, 0.0, value}); }
  bool binary(json::binary_t&) { return true; }
  bool key(std::string& name) {
    _builder.Key(name);
    return true;
  }
  // The bracket the lexer has just read is the byte before its cursor.
  bool start_object(std::size_t) {
    _builder.Begin(false, _source.Offset() - 1);
    return true;
  }
  bool start_array(std::size_t) {
    _builder.Begin(true, _source.Offset() - 1);
    return true;
  }
  bool end_object() {
    _builder.End();
    return true;
  }
  bool end_array() {
    _builder.End();
    return true;
  }
  template <class Exception> bool parse_error(std::size_t position, const std::string&, const Exception& failure) {
    // The position the parser reports is the one after the fault (1 past it at the end of the text).
    syntaxPosition = position > 0 ? position - 1 : 0;
    syntaxMessage = failure.what();
    return false;
  }

  std::size_t syntaxPosition = 0;
  std::string syntaxMessage;

private:
  bool Value(const Scalar& value) {
    _builder.Value(value);
    return true;
  }

  ModelBuilder& _builder;
  TextSource& _source;
};

/// Reads the whole source; the product, or null with `error` set.
std::unique_ptr<ProductData> Read(TextSource& source, const std::string& origin, std::string& error) {
  auto placed = [&](std::size_t offset, const std::string& what) {
    return origin + ":" + source.LineAndColumn(offset) + ": " + what;
  };
  try {
    ModelBuilder builder;
    ParserEvents events(builder, source);
    nlohmann::detail::parser<json, SourceInput> parser(SourceInput(source), nullptr, false, false);
    const bool parsed = parser.sax_parse(&events, true);
    // Where the source stopped early, the parser saw the end of the text: that is the fault, unless
    // the parser found another one before it.
    switch (source.Stopped()) {
    case TextSource::Stop::Cancelled:
      error = origin + ": loading cancelled";
      return nullptr;
    case TextSource::Stop::NulByte:
      if (!parsed && events.syntaxPosition < source.StopOffset()) break;
      error = placed(source.StopOffset(),
                     "not valid JSON (a NUL byte at offset " + std::to_string(source.StopOffset()) + ")");
      return nullptr;
    case TextSource::Stop::TooLarge:
      error = origin + ": too large to load (a model file may hold at most " + std::to_string(source.MaxBytes()) +
              " bytes)";
      return nullptr;
    case TextSource::Stop::ReadFailure:
      error = origin + ": cannot read (" + std::strerror(source.ReadError()) + ")";
      return nullptr;
    case TextSource::Stop::None:
      break;
    }
    if (!parsed) {
      error = placed(events.syntaxPosition, "not valid JSON (" + SyntaxReason(events.syntaxMessage) + ")");
      return nullptr;
    }
    std::unique_ptr<ProductData> data = builder.Finish();
    // A load cancelled after its last piece is cancelled all the same.
    if (WorkProgress* progress = source.Progress(); progress && !progress->Advance(1.0)) {
      error = origin + ": loading cancelled";
      return nullptr;
    }
    return data;
  } catch (const ModelFileError& failure) {
    error = origin + ": " + (failure.pointer.empty() ? std::string("/") : Abridged(failure.pointer, 200)) + ": " +
            failure.what;
  } catch (const TextError& failure) {
    error = placed(failure.offset, failure.what);
  } catch (const std::bad_alloc&) {
    error = "not enough memory to load " + origin;
  }
  return nullptr;
}

/// What the file at `status` is, for a refusal: "a FIFO", "a character device"...
const char* KindOfFile(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

std::string Refusal(const std::string& origin, mode_t mode) {
  if (S_ISDIR(mode)) return origin + ": cannot read (a folder, not a model file)";
  return origin + ": cannot read (" + KindOfFile(mode) + ", not a regular file)";
}

} // namespace

std::unique_ptr<ProductData> ReadModelText(std::string_view text, const std::string& origin, std::string& error,
                                           WorkProgress* progress) {
  MemorySource source(text);
  source.Follow(progress);
  return Read(source, origin, error);
}

std::unique_ptr<ProductData> ReadModelFile(const std::filesystem::path& file, std::uint64_t maxBytes,
                                           std::string& error, WorkProgress* progress) {
  const std::string& name = file.native();
  const std::string origin = name;
  if (name.find('\0') != std::string::npos) {
    // The system would read the name only up to that byte: another file.
    std::string shown;
    for (char c : name)
      shown += c == '\0' ? std::string("\\0") : std::string(1, c);
    error = shown + ": cannot read (the file name holds a NUL byte)";
    return nullptr;
  }
  // Judged before opening, so that opening a FIFO never blocks and a device is never touched,
  // and again on what was opened, in case the file changed in between.
  struct stat status {};
  if (::stat(name.c_str(), &status) != 0) {
    error = origin + ": cannot read (" + std::strerror(errno) + ")";
    return nullptr;
  }
  if (!S_ISREG(status.st_mode)) {
    error = Refusal(origin, status.st_mode);
    return nullptr;
  }
  const int descriptor = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (descriptor < 0) {
    error = origin + ": cannot read (" + std::strerror(errno) + ")";
    return nullptr;
  }
  FileSource source(descriptor, maxBytes);
  if (::fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
    error = Refusal(origin, status.st_mode);
    return nullptr;
  }
  if (maxBytes != 0 && static_cast<std::uint64_t>(status.st_size) > maxBytes) {
    error = origin + ": too large to load (" + std::to_string(status.st_size) +
            " bytes; a model file may hold at most " + std::to_string(maxBytes) + " bytes)";
    return nullptr;
  }
  source.ExpectBytes(static_cast<std::uint64_t>(status.st_size));
  source.Follow(progress);
  return Read(source, origin, error);
}

std::vector<std::string_view> ModelFieldNames(ModelFields container) {
  const Container known = container == ModelFields::Entry    ? Container::Entry
                          : container == ModelFields::Object ? Container::Object
                                                             : Container::Settings;
  std::vector<std::string_view> names;
  for (Field field : FieldsOf(known))
    names.push_back(NameOf(field));
  return names;
}

} // namespace qor
