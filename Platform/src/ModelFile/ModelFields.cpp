// The fields of the model file and the containers that hold them.
#include "ModelFile/ModelFields.h"

#include <cstring>

namespace qor::modelfile {

namespace {

// Indexed by the number of the Field, so the order here must follow the enumeration exactly: "id"
// is at 11 because Field::Id has to be 11. A name left out would shift those after it and leave an
// empty view at the end, with no error from the compiler.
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

} // namespace

// There is no range check: the field must be one of the enumeration's, below 34. The view points
// to a literal and stays valid for the whole run.
std::string_view NameOf(Field field) {
  return kFieldNames[static_cast<std::size_t>(field)];
}

// Lists the members that each kind of container knows; FieldsByContainer turns the lists into
// bits. The arrays are static because the returned span only points to them. A field added to a
// list here also needs its name in AnyFieldNamed, or no key will lead to it.
std::span<const Field> FieldsOf(Container container) {
  static constexpr Field kDocument[] = {Field::Format, Field::Version, Field::Settings, Field::Root};
  static constexpr Field kSettings[] = {Field::DisplayBO, Field::ParameterReorder, Field::Decimals, Field::Formats};
  static constexpr Field kFormat[] = {Field::Default, Field::Pattern};
  // Publications are listed for any object, though ListElement accepts their entries in the root
  // alone.
  static constexpr Field kObject[] = {Field::Id, Field::Title, Field::Parameters, Field::Children, Field::Publications};
  static constexpr Field kPublication[] = {Field::Name, Field::Target};
  // Holds the members of parameters and of navigation instances together. EntryMember keeps the
  // two from mixing.
  static constexpr Field kEntry[] = {Field::Id,          Field::Class,       Field::Type,      Field::Title,
                                     Field::Role,        Field::Description, Field::ValueMode, Field::Value,
                                     Field::DisplayUnit, Field::Min,         Field::Max,       Field::Tolerances,
                                     Field::Precisions,  Field::Authorized,  Field::Multiple,  Field::Parameters,
                                     Field::NavigationOf};
  // The same field can serve several containers: Value is in an entry and in a limit, Min and Max
  // in an entry and in a spread. The level on the stack tells which is meant.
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
    // Containers without fixed member names get an empty span. The keys of Decimals and Formats,
    // for instance, are data and not fields.
    return {};
  }
}

namespace {

/// The field a key names, whatever the container; Other for none. Keys are short and a million
/// entries repeat them, so they are told apart by their size first.
Field AnyFieldNamed(std::string_view key) {
  const char* text = key.data();
  // A key need not end in a zero byte, so the bytes are compared by count. That is sound only
  // while the size passed equals both the literal's length and its case label.
  const auto same = [text](const char* name, std::size_t size) { return std::memcmp(text, name, size) == 0; };
  // "mode" has size 4 and is found at the third comparison, after "type" and "role". "titles" has
  // size 6, differs from "format" and "target", and ends as Other, as does "ID", since case
  // counts.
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
  // Reached by an empty key, by a size that no name has, and by a key that matches no name of its
  // size.
  return Field::Other;
}

/// The known fields of each kind of container, as bits.
std::array<std::uint64_t, 15> FieldsByContainer() {
  // The 15 must cover the number of every Container, here and in FieldNamed, because FieldNamed
  // indexes the table with no check. The masks need 64 bits: mode and percent are fields 32 and
  // 33.
  std::array<std::uint64_t, 15> fields{};
  for (std::size_t container = 0; container < fields.size(); ++container) {
    for (Field field : FieldsOf(static_cast<Container>(container)))
      fields[container] |= Bit(field);
  }
  return fields;
}

} // namespace

// Finds the field by name alone, then keeps it only if this container knows it. "percent" inside a
// limit gives Percent first, is not in the mask of Limit and comes back as Other, so LimitMember
// skips it like any unknown key.
Field FieldNamed(Container container, std::string_view key) {
  // Built on the first call and shared by later ones; the language makes this initialization
  // happen once even with several threads.
  static const std::array<std::uint64_t, 15> known = FieldsByContainer();
  const Field field = AnyFieldNamed(key);
  return known[static_cast<std::size_t>(container)] & Bit(field) ? field : Field::Other;
}

} // namespace qor::modelfile
