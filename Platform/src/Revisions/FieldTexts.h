// The fields of entries in the model file's order, and their values as people read them.
#pragma once

#include "Platform/ProductState.h"
#include "Revisions/EntryJson.h"

#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

/// The fields any of `entries` holds: those the format knows for that kind in the order of its
/// table, then any others in the order they come.
std::vector<std::string> EntryFieldsOf(NodeKind kind, std::initializer_list<const EntryJson*> entries);
/// The same for settings objects.
std::vector<std::string> SettingsFieldsOf(std::initializer_list<const EntryJson*> entries);

/// How people read `value` (null: absent) of the field `field` of `entry`: magnitudes in the
/// entry's display unit, limits as bounds, lists in braces, texts quoted, "none" where absent.
std::string ShownField(std::string_view field, const EntryJson* value, const EntryJson& entry);

/// An order as people read it ("Length, Width"; "none" when empty).
std::string ShownIds(const std::vector<std::string>& ids);
/// Publications as people read them ("Length (Bracket/Length), ..."; "none" when empty).
std::string ShownPublications(const std::vector<PublicationState>& publications);

/// A value shown beside others: its text for people and its JSON ("" when absent).
struct ShownValue {
  std::string* shown;
  std::string json;
};
/// Makes values that differ read differently: where two shown texts are the same for different
/// JSON (a limit's mode 3 and 1, numbers alike to the digits shown), each is shown as its JSON.
void ShowApart(std::initializer_list<ShownValue> values);

} // namespace qor
