// Builds a product from the events of the JSON library's parser, member by member, checking each
// as it comes: the drafts of what is being read, the containers open, and the builder.
#pragma once

#include "ModelFile/ModelFields.h"
#include "Product/ModelParameter.h"
#include "Product/NavigationInstance.h"
#include "Product/ProductData.h"

#include <cmath>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qor::modelfile {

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
  CompactText formula;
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
    formula = CompactText();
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

/// Builds a product from the parser's events. Every refusal throws: a ModelFileError naming the
/// JSON path, or a TextError naming an offset.
class ModelBuilder {
public:
  /// Builds a whole product.
  ModelBuilder() : _data(std::make_unique<ProductData>()), _formats(_data.get()) { _levels.resize(16); }
  /// Builds the entry of one parameter alone, whose formats are those of `product`: the text is
  /// read as an element of the parameters of a root object (outside the text, and left out of
  /// the JSON paths of refusals).
  explicit ModelBuilder(const ProductData& product);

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
  /// The state of the entry read alone.
  ParameterState FinishEntry();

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
    return PathOfLevel(depth) + "/" + std::string(KeyOf(field));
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
  /// Where the string formats of the product's types are found.
  const ProductData* _formats;
  /// The levels that stand outside the text: none for a whole document.
  std::size_t _outsideLevels = 0;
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

} // namespace qor::modelfile
