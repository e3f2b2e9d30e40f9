// The fields of the model file and the containers that hold them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace qor::modelfile {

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

std::string_view NameOf(Field field);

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

std::span<const Field> FieldsOf(Container container);

/// The field a key names in that container; Other for none.
Field FieldNamed(Container container, std::string_view key);

/// The fields an entry may hold only as a parameter: a navigation instance stands for the
/// parameter it names and has none of its own.
constexpr std::uint64_t kParameterOnlyFields =
    Bit(Field::Type) | Bit(Field::Role) | Bit(Field::Description) | Bit(Field::ValueMode) | Bit(Field::Value) |
    Bit(Field::DisplayUnit) | Bit(Field::Min) | Bit(Field::Max) | Bit(Field::Tolerances) | Bit(Field::Precisions) |
    Bit(Field::Authorized) | Bit(Field::Multiple) | Bit(Field::Parameters);

} // namespace qor::modelfile
