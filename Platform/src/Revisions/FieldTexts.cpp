// Field order and shown values of entries.
#include "Revisions/FieldTexts.h"

#include "Knowledge/KnowledgeTypes.h"
#include "Knowledge/NumberText.h"
#include "Knowledge/ParameterDictionary.h"
#include "ModelFile/ModelFileReader.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace qor {

namespace {

// Settles in which order the fields of entries are listed and how each value reads to people.
// EntryFieldsOf and SettingsFieldsOf put the model file's fields first and any others after them.
// ShownField picks a form by the field's name and takes the unit from the entry's type and display
// unit; a list, limit or spread of unexpected shape is written as its JSON. ShowApart works on
// texts already made, replacing them with JSON where different values would look the same.
std::vector<std::string> KnownThenOthers(const std::vector<std::string_view>& known,
                                         std::initializer_list<const EntryJson*> entries) {
  std::vector<std::string> fields;
  // True when at least one entry has the field; null pointers and entries that are not objects are
  // passed over.
  const auto held = [&](std::string_view field) {
    return std::any_of(entries.begin(), entries.end(),
                       [&](const EntryJson* entry) { return entry && entry->is_object() && entry->contains(field); });
  };
  for (std::string_view field : known)
    if (held(field)) fields.emplace_back(field);
  // Other fields follow in the order they are first met, each once. With known fields a, b and
  // entries {b, x} and {a, y, x}, the result is a, b, x, y.
  for (const EntryJson* entry : entries) {
    if (!entry || !entry->is_object()) continue;
    for (const auto& item : entry->items()) {
      const bool listed = std::find(known.begin(), known.end(), item.key()) != known.end() ||
                          std::find(fields.begin(), fields.end(), item.key()) != fields.end();
      if (!listed) fields.push_back(item.key());
    }
  }
  return fields;
}

/// The magnitude of the entry's type, or null (plain numbers, texts, Booleans, formatted strings).
const MagnitudeDefinition* MagnitudeOf(const EntryJson& entry) {
  // On JSON that is not an object find returns end(), so such an entry simply has no magnitude.
  const auto type = entry.find("type");
  if (type == entry.end() || !type->is_string()) return nullptr;
  QORICkeType* found = ParameterDictionary::Instance().FindParameterType(type->get_ref<const std::string&>());
  const TypeNode* node = found ? TypeNode::Of(found) : nullptr;
  return node ? node->Magnitude() : nullptr;
}

/// The unit values are shown in: the entry's display unit, else the magnitude's default one.
struct ShownUnit {
  const MagnitudeDefinition* magnitude = nullptr;
  const UnitDefinition* unit = nullptr;
  std::string symbol;
};

// Has three outcomes: no magnitude, with everything left empty; a unit with its symbol; or, for a
// display unit the magnitude does not know, no unit but the MKS symbol, which makes InUnit write
// MKS numbers.
ShownUnit UnitOf(const EntryJson& entry) {
  ShownUnit shown;
  shown.magnitude = MagnitudeOf(entry);
  if (!shown.magnitude) return shown;
  const auto display = entry.find("displayUnit");
  const std::string symbol = display != entry.end() && display->is_string() ? display->get<std::string>() : "";
  shown.unit = symbol.empty() ? &shown.magnitude->DefaultUnit() : shown.magnitude->FindUnit(symbol);
  shown.symbol = shown.unit ? std::string(shown.unit->symbol) : std::string(shown.magnitude->mksSymbol);
  return shown;
}

// Compares bit patterns, not values, so that even 0.0 and -0.0 count as different and no rounding
// passes unnoticed.
bool ReadsBackAs(const std::string& digits, const UnitDefinition& unit, double mks) {
  const std::optional<double> read = ParseCNumber(digits);
  return read && std::bit_cast<std::uint64_t>(unit.ToMKS(*read)) == std::bit_cast<std::uint64_t>(mks);
}

/// An MKS number in the unit shown, with digits enough to read back as exactly that number: as the
/// panel writes it where that is exact, else the shortest digits, else in the MKS unit.
std::string InUnit(double mks, const ShownUnit& unit) {
  // FromMKS and ToMKS may each round, so even the shortest digits of the converted number can miss
  // the stored one by its last bit. Neither form is then used, and the MKS number is written
  // below.
  if (unit.unit) {
    const double number = unit.unit->FromMKS(mks);
    for (const std::string& digits : {FormatFixed(number, 9), FormatShortest(number)})
      if (ReadsBackAs(digits, *unit.unit, mks)) return digits + " " + unit.symbol;
  }
  // The magnitude must not be null here; ShownItem checks it before calling.
  return FormatShortest(mks) + " " + std::string(unit.magnitude->mksSymbol);
}

/// A number without a magnitude as people write it ("2", not the "2.0" of a stored double).
std::string ShownNumber(const EntryJson& value) {
  return value.is_number_float() ? FormatShortest(value.get<double>()) : JsonText(value);
}

// Only numbers are converted. A text or Boolean is written as JSON, a text thus in quotes, even
// when the type has a magnitude.
std::string ShownItem(const EntryJson& value, const ShownUnit& unit) {
  if (value.is_number() && unit.magnitude) return InUnit(value.get<double>(), unit);
  return ShownNumber(value);
}

// Items share the entry's unit and each carries its symbol, as in "{10 mm; 20 mm}"; an empty list
// gives "{}".
std::string ShownList(const EntryJson& list, const ShownUnit& unit) {
  if (!list.is_array()) return JsonText(list);
  std::string text;
  for (const EntryJson& item : list)
    text += (text.empty() ? "" : "; ") + ShownItem(item, unit);
  return "{" + text + "}";
}

/// A lower or upper bound: "≥ 10 mm", "< 2 m", "none" for mode 0.
std::string ShownLimit(const EntryJson& limit, bool lower, const ShownUnit& unit) {
  // The keys are checked first because operator[] on a const JSON object requires the key to
  // exist.
  if (!limit.is_object() || !limit.contains("value") || !limit.contains("mode") || !limit["mode"].is_number_integer())
    return JsonText(limit);
  const std::int64_t mode = limit["mode"].get<std::int64_t>();
  const std::string value = ShownItem(limit["value"], unit);
  // Mode 0 drops the value and modes 1 and 3 read the same, so different limits can get equal
  // texts; ShowApart can tell those apart. Mode 2 with 10 mm gives "> 10 mm" as a lower bound and
  // "< 10 mm" as an upper one.
  switch (mode) {
  case 0:
    return "none";
  case 1:
  case 3:
    return (lower ? "\u2265 " : "\u2264 ") + value;
  case 2:
    return (lower ? "> " : "< ") + value;
  default:
    return JsonText(limit);
  }
}

/// Tolerances and precisions are numbers of the display unit as written, or percents.
std::string ShownSpread(const EntryJson& spread, const ShownUnit& unit) {
  // Uses ShownNumber, not ShownItem, since converting from MKS would change numbers already in the
  // display unit. A min of -0.1 and a max of 0.1 give "-0.1 / 0.1 mm", or "-0.1 / 0.1 %" when
  // percent is true.
  if (!spread.is_object() || !spread.contains("min") || !spread.contains("max")) return JsonText(spread);
  std::string text = ShownNumber(spread["min"]) + " / " + ShownNumber(spread["max"]);
  const auto percent = spread.find("percent");
  if (percent != spread.end() && percent->is_boolean() && percent->get<bool>()) return text + " %";
  return unit.magnitude ? text + " " + unit.symbol : text;
}

} // namespace

std::vector<std::string> EntryFieldsOf(NodeKind kind, std::initializer_list<const EntryJson*> entries) {
  // Built on the first call and kept for later ones.
  static const std::vector<std::string_view> kEntryFields = ModelFieldNames(ModelFields::Entry);
  static const std::vector<std::string_view> kObjectFields = ModelFieldNames(ModelFields::Object);
  return KnownThenOthers(kind == NodeKind::Object ? kObjectFields : kEntryFields, entries);
}

std::vector<std::string> SettingsFieldsOf(std::initializer_list<const EntryJson*> entries) {
  static const std::vector<std::string_view> kSettingsFields = ModelFieldNames(ModelFields::Settings);
  return KnownThenOthers(kSettingsFields, entries);
}

// A null value means the entry lacks the field. The entry is needed for its type and display unit,
// so the same number can read differently in two entries.
std::string ShownField(std::string_view field, const EntryJson* value, const EntryJson& entry) {
  if (!value) return "none";
  if (field == "value") return ShownItem(*value, UnitOf(entry));
  if (field == "authorized" || field == "multiple") return ShownList(*value, UnitOf(entry));
  if (field == "min" || field == "max") return ShownLimit(*value, field == "min", UnitOf(entry));
  if (field == "tolerances" || field == "precisions") return ShownSpread(*value, UnitOf(entry));
  return JsonText(*value);
}

std::string ShownIds(const std::vector<std::string>& ids) {
  std::string text;
  for (const std::string& id : ids)
    text += (text.empty() ? "" : ", ") + id;
  return text.empty() ? "none" : text;
}

std::string ShownPublications(const std::vector<PublicationState>& publications) {
  std::string text;
  for (const PublicationState& publication : publications)
    text += (text.empty() ? "" : ", ") + publication.name + " (" + publication.target + ")";
  return text.empty() ? "none" : text;
}

// Looks for two values whose shown texts are equal while their JSON differs, such as 2 and 2.0,
// which both read "2". At the first such pair all the values, not just those two, are rewritten as
// JSON through their pointers, giving "2" and "2.0", so that they stay in one notation. An empty
// JSON text stands for a missing value and reads "none".
void ShowApart(std::initializer_list<ShownValue> values) {
  for (auto a = values.begin(); a != values.end(); ++a) {
    for (auto b = a + 1; b != values.end(); ++b) {
      if (*a->shown != *b->shown || a->json == b->json) continue;
      for (const ShownValue& value : values)
        *value.shown = value.json.empty() ? "none" : value.json;
      return;
    }
  }
}

} // namespace qor
