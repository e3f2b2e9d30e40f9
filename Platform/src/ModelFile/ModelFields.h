// The fields of the model file, in one table: each field's key, the containers that hold it, and
// whether an entry holds it only as a parameter. The reader checks members against it and the
// writer takes its keys from it; its order is the order the writer writes a container's fields in.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace qor::modelfile {

/// What the field `format` of every model file holds, and the version of the format this platform
/// reads and writes.
inline constexpr std::string_view kFormatName = "zundrel-model";
inline constexpr int kFormatVersion = 1;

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

/// The names of the table's rows, in its order; Other is any key the table does not know.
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
  Class,
  NavigationOf,
  Type,
  Title,
  Role,
  Description,
  ValueMode,
  Value,
  Formula,
  DisplayUnit,
  Min,
  Max,
  Mode,
  Percent,
  Tolerances,
  Precisions,
  Authorized,
  Multiple,
  Parameters,
  Children,
  Publications,
  Name,
  Target,
};

constexpr std::uint64_t Bit(Field field) {
  return std::uint64_t{1} << static_cast<unsigned>(field);
}

constexpr std::uint32_t Bit(Container container) {
  return std::uint32_t{1} << static_cast<unsigned>(container);
}

constexpr std::uint32_t In(std::initializer_list<Container> containers) {
  std::uint32_t bits = 0;
  for (Container container : containers)
    bits |= Bit(container);
  return bits;
}

/// A field of the format.
struct FieldDefinition {
  Field field;
  std::string_view key;
  /// The containers that hold it, as bits.
  std::uint32_t containers;
  /// Held by an entry only as a parameter: a navigation instance stands for the parameter it
  /// names and has none of its own.
  bool parameterOnly = false;
};

inline constexpr FieldDefinition kFields[] = {
    {Field::Other, "", 0},
    {Field::Format, "format", In({Container::Document})},
    {Field::Version, "version", In({Container::Document})},
    {Field::Settings, "settings", In({Container::Document})},
    {Field::Root, "root", In({Container::Document})},
    {Field::DisplayBO, "displayBO", In({Container::Settings})},
    {Field::ParameterReorder, "parameterReorder", In({Container::Settings})},
    {Field::Decimals, "decimals", In({Container::Settings})},
    {Field::Formats, "formats", In({Container::Settings})},
    {Field::Default, "default", In({Container::Format})},
    {Field::Pattern, "pattern", In({Container::Format})},
    {Field::Id, "id", In({Container::Object, Container::Entry})},
    {Field::Class, "class", In({Container::Entry})},
    {Field::NavigationOf, "navigationOf", In({Container::Entry})},
    {Field::Type, "type", In({Container::Entry}), true},
    {Field::Title, "title", In({Container::Object, Container::Entry})},
    {Field::Role, "role", In({Container::Entry}), true},
    {Field::Description, "description", In({Container::Entry}), true},
    {Field::ValueMode, "valueMode", In({Container::Entry}), true},
    {Field::Value, "value", In({Container::Entry, Container::Limit}), true},
    {Field::Formula, "formula", In({Container::Entry}), true},
    {Field::DisplayUnit, "displayUnit", In({Container::Entry}), true},
    {Field::Min, "min", In({Container::Entry, Container::Spread}), true},
    {Field::Max, "max", In({Container::Entry, Container::Spread}), true},
    {Field::Mode, "mode", In({Container::Limit})},
    {Field::Percent, "percent", In({Container::Spread})},
    {Field::Tolerances, "tolerances", In({Container::Entry}), true},
    {Field::Precisions, "precisions", In({Container::Entry}), true},
    {Field::Authorized, "authorized", In({Container::Entry}), true},
    {Field::Multiple, "multiple", In({Container::Entry}), true},
    {Field::Parameters, "parameters", In({Container::Object, Container::Entry}), true},
    {Field::Children, "children", In({Container::Object})},
    {Field::Publications, "publications", In({Container::Object})},
    {Field::Name, "name", In({Container::Publication})},
    {Field::Target, "target", In({Container::Publication})},
};

inline constexpr std::size_t kFieldCount = std::size(kFields);
static_assert(kFieldCount <= 64, "a container's fields are kept as the bits of 64");

constexpr bool RowsFollowTheNames() {
  for (std::size_t row = 0; row < kFieldCount; ++row) {
    if (static_cast<std::size_t>(kFields[row].field) != row) return false;
  }
  return true;
}
static_assert(RowsFollowTheNames(), "each row of kFields is at the place its Field names");

constexpr const FieldDefinition& DefinitionOf(Field field) {
  return kFields[static_cast<std::size_t>(field)];
}

/// The key of the field, as the file writes it.
constexpr std::string_view KeyOf(Field field) {
  return DefinitionOf(field).key;
}

/// The fields an entry holds only as a parameter, as bits.
constexpr std::uint64_t ParameterOnlyFields() {
  std::uint64_t bits = 0;
  for (const FieldDefinition& definition : kFields) {
    if (definition.parameterOnly) bits |= Bit(definition.field);
  }
  return bits;
}
inline constexpr std::uint64_t kParameterOnlyFields = ParameterOnlyFields();

namespace detail {

/// Keys are short and a million entries repeat them: each is found by a hash of its size and
/// three of its bytes, which sends every key of the table to a slot of its own, and one
/// comparison.
inline constexpr std::size_t kKeySlots = 128;

struct KeyHash {
  unsigned first = 0;
  unsigned last = 0;

  constexpr std::size_t operator()(std::string_view key) const {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(key[i])); };
    return (byte(0) * first + byte(key.size() - 1) * last + static_cast<unsigned>(key.size()) * byte(1)) &
           (kKeySlots - 1);
  }
};

struct KeyTable {
  KeyHash hash;
  std::array<Field, kKeySlots> slots{};
};

/// The first hash that gives every key a slot of its own.
constexpr KeyTable MakeKeyTable() {
  for (unsigned first = 1; first < 64; ++first) {
    for (unsigned last = 1; last < 64; ++last) {
      KeyTable table{{first, last}, {}};
      bool apart = true;
      for (const FieldDefinition& definition : kFields) {
        if (definition.field == Field::Other) continue;
        if (definition.key.size() < 2) throw "a key of one byte needs another hash";
        Field& slot = table.slots[table.hash(definition.key)];
        if (slot != Field::Other) {
          apart = false;
          break;
        }
        slot = definition.field;
      }
      if (apart) return table;
    }
  }
  throw "no hash sends every key to a slot of its own: widen the search or the table";
}

inline constexpr KeyTable kKeyTable = MakeKeyTable();

/// Whether the `size` bytes at `a` and `b` are the same: compared here, as keys are a few bytes
/// long and a call to the library's comparison would cost more than comparing them.
inline bool SameBytes(const char* a, const char* b, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

} // namespace detail

/// The field `key` names in a container of that kind; Other for none.
inline Field FieldNamed(Container container, std::string_view key) {
  if (key.size() < 2) return Field::Other;
  const FieldDefinition& definition = DefinitionOf(detail::kKeyTable.slots[detail::kKeyTable.hash(key)]);
  if (definition.key.size() != key.size() || !detail::SameBytes(definition.key.data(), key.data(), key.size())) {
    return Field::Other;
  }
  return definition.containers & Bit(container) ? definition.field : Field::Other;
}

} // namespace qor::modelfile
