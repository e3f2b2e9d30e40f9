// The builder's events, the levels of the containers it reads, and the checks of single values.
#include "ModelFile/ModelBuilder.h"

#include "Knowledge/ParameterDictionary.h"
#include "Knowledge/UnitTable.h"
#include "ModelFile/ModelFileReader.h"
#include "ModelFile/ReadRefusal.h"

namespace qor::modelfile {

namespace {

/// The magnitudes of the unit table, in its order.
std::string MagnitudeNames() {
  std::vector<std::string> names;
  for (const MagnitudeDefinition& magnitude : MagnitudeTable())
    names.emplace_back(magnitude.name);
  return JoinNames(names);
}

} // namespace

// Sets up two levels as if "root" and its "parameters" had already been opened, so the first Begin
// of the text is handled as an element of that list. _outsideLevels becomes 2, which makes
// PathOfLevel start after them.
ModelBuilder::ModelBuilder(const ProductData& product) : ModelBuilder() {
  _formats = &product;
  // Every format is known already.
  _settingsRead = true;
  _objects.emplace_back().Reset(true);
  // Passes draft index 0, the object just added, and leaves one object counted as open.
  Push(Container::Object, false, _openObjects++);
  Push(Container::ParameterList, true, 0);
  _outsideLevels = _depth;
}

Level& ModelBuilder::Push(Container kind, bool array, std::size_t draft) {
  // Bounds the open brackets of any kind, skipped ones included. For an entry read alone the two
  // outside levels count too.
  if (_depth >= kMaxJsonNesting) {
    // The offset of the bracket just read.
    throw TextError{_bracketOffset, "nested deeper than " + std::to_string(kMaxJsonNesting) + " arrays and objects"};
  }
  // Growing moves the levels, so a Level reference taken before a Push must not be used after it.
  // The size doubles from the constructor's 16, so it is never zero here.
  if (_depth == _levels.size()) _levels.resize(_levels.size() * 2);
  Level& level = _levels[_depth++];
  // The slot may have served an earlier container at this depth, so each field is set anew; a bit
  // left in seen would refuse a first key as a duplicate.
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

// Joins what each level above `depth` is reading, so the container at `depth` adds nothing itself.
// With the document at "root", its object at "parameters" and that list at its second element,
// depth 3 names the element of index 1. Passing _depth includes the top level's own current
// member.
std::string ModelBuilder::PathOfLevel(std::size_t depth) const {
  std::string path;
  for (std::size_t i = _outsideLevels; i < depth && i < _depth; ++i) {
    const Level& level = _levels[i];
    if (level.array) {
      // elements counts those begun, so the third one has index 2; the test for 0 keeps the
      // unsigned subtraction from wrapping before the first.
      path += IndexToken(level.elements == 0 ? 0 : level.elements - 1);
    } else {
      path += '/';
      // Key stores the text of unknown keys only, so for a known field level.key may be an older
      // one.
      path += EscapePointerToken(level.field == Field::Other ? std::string_view(level.key) : KeyOf(level.field));
    }
  }
  return path;
}

// Works from the tree alone, as the levels that read the node are gone by then. It climbs to the
// root and finds each position by comparing addresses, a linear search at each step that only a
// message should pay for.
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
  // A node that its owner lists in neither place is reported at the owner's path.
  return PathOfNode(*owner);
}

void ModelBuilder::FailDuplicate(std::size_t depth, const ProductNode& duplicate,
                                 const std::vector<ProductNode_var>& parameters,
                                 const std::vector<ProductNode_var>& children) {
  // The node is sought by address rather than by id, since its sibling has the same id and the
  // message must point at the repeated one.
  std::string path = PathOfLevel(depth);
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].get() == &duplicate) path += "/parameters/" + std::to_string(i);
  }
  for (std::size_t i = 0; i < children.size(); ++i) {
    if (children[i].get() == &duplicate) path += "/children/" + std::to_string(i);
  }
  Fail(path + "/id", "duplicate id " + Quoted(duplicate.Id()) + " among siblings");
}

// ---------------------------------------------------------------------------------------------
// Checks of single values

std::string_view ModelBuilder::Text(const Scalar& value) {
  if (value.kind != Scalar::Kind::String) Fail(PathHere(), "must be a string");
  // The view refers to characters the scalar does not own; a caller that keeps them must copy
  // them, as CopyText does.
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
  // Compared as doubles before the cast, because converting a double outside the range of int is
  // undefined.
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
  // For a container, flag tells an array (true) from an object (false), as OnContainer sets it.
  if (value.kind != Scalar::Kind::Container || value.flag != array) {
    Fail(PathHere(), array ? "must be an array" : "must be an object");
  }
}

StoredValue ModelBuilder::ReadValue(const HeldScalar& value, ValueKind kind, const std::string& typeName,
                                    std::size_t depth, Field field, std::size_t index) {
  // Built only for a refusal: most values are fine.
  const auto pointer = [&] {
    return PathOfField(depth, field) + (index == kNoIndex ? std::string() : IndexToken(index));
  };
  // A value is checked once its type is known, when the entry may already be reading another
  // member; refusals therefore name the path by depth and field instead of PathHere. An Integer
  // type takes 2.0 but refuses 2.5, and a Real type takes a whole number too.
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
    // Leaves for the refusal after the switch, which throws, so the function never ends without a
    // value.
    break;
  }
  Fail(pointer(), typeName + " holds no values");
}

StoredList ModelBuilder::ReadValues(const std::vector<HeldScalar>& values, ValueKind kind, const std::string& typeName,
                                    std::size_t depth, Field field) {
  // An empty array yields no list at all, so a StoredList made here never holds an empty vector.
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
  // Set before the checks, since PathHere reads it to name the key that is refused.
  at.field = field;
  if (field != Field::Other) {
    // One bit for each known field: the first time sets it, a second time finds it set and is
    // refused.
    if (at.seen & Bit(field)) Fail(PathHere(), "duplicate key " + Quoted(std::string(name)));
    at.seen |= Bit(field);
    return;
  }
  at.key = name;
  // Made at the first unknown key only, so containers with known fields alone allocate no set.
  if (!at.otherKeys) at.otherKeys = std::make_unique<std::unordered_set<std::string>>();
  if (!at.otherKeys->insert(at.key).second) Fail(PathHere(), "duplicate key " + Quoted(at.key));
  // The keys of this container are magnitude names, so one outside the table is refused; in other
  // containers an unknown key passes here.
  if (at.kind == Container::Decimals && !FindMagnitudeDefinition(name)) {
    Fail(PathHere(), "unknown magnitude " + Quoted(at.key) + " (known: " + MagnitudeNames() + ")");
  }
}

void ModelBuilder::OnScalar(const Scalar& scalar) {
  if (_depth == 0) Fail("", "must be an object");
  Level& at = Top();
  // Counts the element before its handler runs, so that a refusal names this one and not the one
  // before. In an object it changes nothing.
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

// Hands the opening bracket to the same member handlers as a scalar, as a Scalar of kind
// Container. A handler that wants the contents pushes a level for them, and the matching End pops
// it.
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
  // A container that no handler took still needs a level of its own; without it, its End would
  // close the parent instead.
  if (_depth == before) Skip(container);
}

void ModelBuilder::Skip(const Scalar& value) {
  // Scalars inside the skipped level are dropped and nested containers get skipped levels too, so
  // the depth keeps in step with the brackets. Key still refuses repeated keys in there.
  if (value.kind == Scalar::Kind::Container) Push(Container::Skipped, value.flag);
}

// Runs the closing checks while the level is still on the stack and pops it last.
// PathOfLevel(_depth - 1) therefore names the closing container itself, without the member it read
// last.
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
    // Runs before the counts drop, so the object still counts as open while it is finished.
    EndObject(level);
    --_nesting;
    --_openObjects;
    break;
  case Container::Entry:
    EndEntry(level);
    --_openEntries;
    break;
  case Container::Publication:
    // The seen bits tell a missing name from an empty one: {} is refused for the first, {"name":
    // ""} for the second.
    if (!(level.seen & Bit(Field::Name))) Fail(PathOfLevel(_depth - 1), "missing required field \"name\"");
    if (_publication.name.empty()) Fail(PathOfField(_depth - 1, Field::Name), "must not be empty");
    if (!(level.seen & Bit(Field::Target))) Fail(PathOfLevel(_depth - 1), "missing required field \"target\"");
    _publications.push_back(std::move(_publication));
    break;
  case Container::Limit:
    if (!(level.seen & Bit(Field::Mode))) Fail(PathOfLevel(_depth - 1), "missing required field \"mode\"");
    break;
  case Container::Spread:
    // Both bounds are required; when neither was given, the refusal names "min".
    for (Field required : {Field::Min, Field::Max}) {
      if (!(level.seen & Bit(required))) {
        Fail(PathOfLevel(_depth - 1), "missing required field \"" + std::string(KeyOf(required)) + "\"");
      }
    }
    break;
  // The container around the list is at _depth - 2. A list held by an object leaves _nesting
  // alone, as the object's own end lowers it.
  case Container::ParameterList:
    // The list of an aggregation counts as a level of nesting.
    if (_levels[_depth - 2].kind == Container::Entry) --_nesting;
    break;
  default:
    break;
  }
  // Only the count drops; the Level stays in _levels for the next Push to reset and reuse.
  --_depth;
}

} // namespace qor::modelfile
