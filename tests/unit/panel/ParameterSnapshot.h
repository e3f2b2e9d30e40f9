// Everything a parameter's readers give, with numbers kept bit for bit: two snapshots are equal
// exactly when nothing a reader can see has changed.
#pragma once

#include "Knowledge/UnitTable.h"
#include "ParameterModel.h"

#include <bit>
#include <cstdint>
#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// Copies what one parameter's getters return into plain values, so that two moments can be
// compared without keeping the parameter. Snapshot fills most fields itself and uses Spread for
// tolerances and precisions, and List for authorized and multiple values; a text, value, spread or
// list getter that fails leaves that field at its default. Differences takes two results and
// describes each unequal field, giving an empty text when they agree. Doubles are held as bit
// patterns, so 0.0 and -0.0 count as different while a NaN equals itself.
struct NumberBits {
  std::uint64_t bits = 0;
  NumberBits() = default;
  explicit NumberBits(double value) : bits(std::bit_cast<std::uint64_t>(value)) {}
  friend bool operator==(const NumberBits&, const NumberBits&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const NumberBits& number) {
  char text[40];
  // Seventeen significant digits tell any two finite doubles apart, so a difference in the last
  // bit shows in the printed text; 0.1 prints as 0.10000000000000001.
  std::snprintf(text, sizeof text, "%.17g", std::bit_cast<double>(number.bits));
  return out << text;
}

struct ItemSnapshot {
  NumberBits real;
  std::string text;
  friend bool operator==(const ItemSnapshot&, const ItemSnapshot&) = default;
};

// When present is false the other fields keep their defaults, so two absent spreads compare equal
// whatever the getter left in its output arguments.
struct SpreadSnapshot {
  bool present = false;
  NumberBits min;
  NumberBits max;
  bool percent = false;
  friend bool operator==(const SpreadSnapshot&, const SpreadSnapshot&) = default;
};

struct ListSnapshot {
  bool present = false;
  std::vector<ItemSnapshot> items;
  friend bool operator==(const ListSnapshot&, const ListSnapshot&) = default;
};

struct ParameterSnapshot {
  int valueMode = 0;
  std::string title;
  std::string role;
  std::string description;
  /// As stored: an empty one (the magnitude's default unit) is not the default unit's symbol.
  std::string displayUnit;
  bool hasValue = false;
  NumberBits value;
  std::string valueText;
  NumberBits min;
  int minMode = 0;
  NumberBits max;
  int maxMode = 0;
  SpreadSnapshot tolerances;
  SpreadSnapshot precisions;
  ListSnapshot authorized;
  ListSnapshot multiple;
  friend bool operator==(const ParameterSnapshot&, const ParameterSnapshot&) = default;
};

namespace snapshot_detail {

inline SpreadSnapshot Spread(QORIPLMParameter& parameter,
                             HRESULT (QORIPLMParameter::*reader)(double&, double&, bool&)) {
  SpreadSnapshot spread;
  double min = 0.0, max = 0.0;
  bool percent = false;
  // The member pointer lets one body serve both pairs of tolerances and precisions, whose getters
  // share a signature.
  spread.present = SUCCEEDED((parameter.*reader)(min, max, percent));
  if (!spread.present) return spread;
  spread.min = NumberBits(min);
  spread.max = NumberBits(max);
  spread.percent = percent;
  return spread;
}

inline ListSnapshot List(QORIPLMParameter& parameter, HRESULT (QORIPLMParameter::*reader)(QORIList_var&)) {
  ListSnapshot list;
  QORIList_var items;
  // A getter that succeeds but hands back no list counts as absent, which also keeps the loop
  // below from using a null pointer.
  list.present = SUCCEEDED((parameter.*reader)(items)) && items;
  // Positions in the model's lists start at 1, so the bound is inclusive.
  for (int position = 1; list.present && position <= items->Size(); ++position) {
    QORIValue_var item;
    items->GetItem(position, item);
    double real = 0.0;
    QORUnicodeString text;
    item->GetReal(real);
    item->GetText(text);
    list.items.push_back({NumberBits(real), text.Utf8()});
  }
  return list;
}

} // namespace snapshot_detail

inline ParameterSnapshot Snapshot(QORIPLMParameter& parameter) {
  ParameterSnapshot shot;
  parameter.GetValueMode(shot.valueMode);
  // One buffer serves the four text getters; copying it only after a success keeps the previous
  // getter's text out of the next field.
  QORUnicodeString text;
  if (SUCCEEDED(parameter.GetTitle(text))) shot.title = text.Utf8();
  if (SUCCEEDED(parameter.GetRole(text))) shot.role = text.Utf8();
  if (SUCCEEDED(parameter.GetDescription(text))) shot.description = text.Utf8();
  if (SUCCEEDED(parameter.GetDisplayUnitSymbol(text))) shot.displayUnit = text.Utf8();
  QORIValue_var value;
  shot.hasValue = SUCCEEDED(parameter.GetValue(value)) && value;
  if (shot.hasValue) {
    shot.value = NumberBits(value->ValueAsReal());
    shot.valueText = value->ValueAsText().Utf8();
  }
  double min = 0.0, max = 0.0;
  // A stored limit mode 3 reads as 1: both say the limit is included.
  parameter.GetLimits(min, shot.minMode, max, shot.maxMode);
  shot.min = NumberBits(min);
  shot.max = NumberBits(max);
  shot.tolerances = snapshot_detail::Spread(parameter, &QORIPLMParameter::GetTolerances);
  shot.precisions = snapshot_detail::Spread(parameter, &QORIPLMParameter::GetPrecisions);
  shot.authorized = snapshot_detail::List(parameter, &QORIPLMParameter::GetAuthorizedValues);
  shot.multiple = snapshot_detail::List(parameter, &QORIPLMParameter::GetMultipleValues);
  return shot;
}

/// The fields in which two snapshots differ, each with both readings.
inline std::string Differences(const ParameterSnapshot& before, const ParameterSnapshot& after) {
  std::string found;
  // Being generic, it takes ints, flags, sizes, texts and NumberBits alike, as long as they have
  // == and <<. A changed mode gives the line "  minMode: 1 -> 2", and equal values add nothing.
  const auto note = [&found](const char* field, const auto& a, const auto& b) {
    if (a == b) return;
    std::ostringstream line;
    line << "  " << field << ": " << a << " -> " << b << "\n";
    found += line.str();
  };
  const auto spread = [&note](const char* field, const SpreadSnapshot& a, const SpreadSnapshot& b) {
    const std::string name(field);
    note((name + " present").c_str(), a.present, b.present);
    note((name + " min").c_str(), a.min, b.min);
    note((name + " max").c_str(), a.max, b.max);
    note((name + " percent").c_str(), a.percent, b.percent);
  };
  const auto list = [&note](const char* field, const ListSnapshot& a, const ListSnapshot& b) {
    const std::string name(field);
    note((name + " present").c_str(), a.present, b.present);
    note((name + " size").c_str(), a.items.size(), b.items.size());
    // Items are compared up to the shorter length; extra ones show in the size line alone. With
    // sizes 2 and 3, items 1 and 2 are compared and the third is not printed.
    for (std::size_t i = 0; i < a.items.size() && i < b.items.size(); ++i) {
      note((name + " " + std::to_string(i + 1)).c_str(), a.items[i].real, b.items[i].real);
      note((name + " text " + std::to_string(i + 1)).c_str(), a.items[i].text, b.items[i].text);
    }
  };
  note("valueMode", before.valueMode, after.valueMode);
  note("title", before.title, after.title);
  note("role", before.role, after.role);
  note("description", before.description, after.description);
  note("displayUnit", before.displayUnit, after.displayUnit);
  note("hasValue", before.hasValue, after.hasValue);
  note("value", before.value, after.value);
  note("valueText", before.valueText, after.valueText);
  note("min", before.min, after.min);
  note("minMode", before.minMode, after.minMode);
  note("max", before.max, after.max);
  note("maxMode", before.maxMode, after.maxMode);
  spread("tolerances", before.tolerances, after.tolerances);
  spread("precisions", before.precisions, after.precisions);
  list("authorized", before.authorized, after.authorized);
  list("multiple", before.multiple, after.multiple);
  return found;
}
