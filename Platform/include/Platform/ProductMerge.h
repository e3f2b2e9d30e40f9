// The three-way merge of two states of a product against their common ancestor, field by field.
//
// A field that one side changed is taken from it; a field both sides changed to the same value is
// taken; a field they changed differently is a conflict, unless a resolution takes one side for it.
// An owner's order, an object's order of sub-objects and the root's publications are one field
// each (a child that joined or left an order is no reordering of it). A node added on one side is
// taken; a node removed on one side is removed when the other side left it and what it holds as
// they were and refers to none of it anew, and is otherwise a conflict of the node as a whole.
#pragma once

#include "Platform/ProductState.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

enum class MergeSide { Ours, Theirs };

/// "ours" or "theirs".
QOR_PLATFORM_API std::string_view MergeSideName(MergeSide side);

/// Which side a conflict takes: every conflict (no path), those at or under a path (no field), or
/// one field of one path. The settings' fields have the empty path.
struct MergeResolution {
  MergeSide side = MergeSide::Ours;
  std::optional<std::string> path;
  std::string field;

  friend bool operator==(const MergeResolution&, const MergeResolution&) = default;
};

/// Reads `ours` or `theirs` and an optional target: "" for every conflict, `PATH` for a path and
/// what it holds, `PATH:FIELD` for one field (FIELD a field of the model file's entries or objects,
/// `order`, `children` or `publications`; an id may hold ':', so the text after the last ':' is a
/// field only when it names one), `:FIELD` for a field of the settings. Null with `error` set.
QOR_PLATFORM_API std::optional<MergeResolution> ParseResolution(std::string_view side, std::string_view target,
                                                                std::string& error);

/// Who last changed a conflict's field on one side since the ancestor, and when: the revision of
/// that side's newest change of it, as a repository's history has it.
struct MergeChangeBy {
  std::int64_t revision = 0;
  std::string author;
  /// UTC, ISO 8601 with milliseconds.
  std::string time;

  friend bool operator==(const MergeChangeBy&, const MergeChangeBy&) = default;
};

/// A field both sides changed differently, or a node that one side removed and the other changed.
struct MergeConflict {
  /// The node's path; "" for a field of the settings.
  std::string path;
  /// A field of the entry, "order", "children", "publications", a field of the settings, or ""
  /// for the node as a whole (removed on one side and changed on the other, or added as two kinds).
  std::string field;
  /// Compact JSON (the field's value, or the node's entry); none where absent.
  std::optional<std::string> ancestor;
  std::optional<std::string> ours;
  std::optional<std::string> theirs;
  /// As people read them (see FieldDifference); for a node: its kind, "removed", "changed"...
  std::string shownAncestor;
  std::string shownOurs;
  std::string shownTheirs;
  /// Empty for a conflict of changes; else why the merged state cannot stand as chosen ("publishes
  /// Bracket/Width, which the merge removes"), which only another choice mends.
  std::string reason;
  /// The side a resolution took, when one did.
  std::optional<MergeSide> taken;
  /// Who changed it on each side and when, for states read from a repository (none otherwise).
  std::optional<MergeChangeBy> oursBy;
  std::optional<MergeChangeBy> theirsBy;
};

struct MergeOutcome {
  /// Both sides' changes with every resolved conflict as chosen, and ours where one is left: a
  /// state to use only when `conflicts` is empty.
  ProductState merged;
  /// The conflicts no resolution took a side for, in the model file's order.
  std::vector<MergeConflict> conflicts;
  /// The conflicts a resolution decided, with the side taken.
  std::vector<MergeConflict> resolved;
  /// Set when the states cannot be merged at all (their roots differ); nothing else is then set.
  std::string error;

  bool Clean() const { return error.empty() && conflicts.empty(); }
};

/// Merges `ours` and `theirs` against their common `ancestor`. Of several resolutions that fit a
/// conflict the narrowest takes it (a field before a path, a longer path before a shorter, the last
/// given among equals).
QOR_PLATFORM_API MergeOutcome MergeStates(const ProductState& ancestor, const ProductState& ours,
                                          const ProductState& theirs,
                                          const std::vector<MergeResolution>& resolutions = {});

/// The conflicts for people: per conflict a line naming the path and field, then the ancestor's,
/// our and their values ("  ancestor: 120 mm", "  ours: 125 mm", "  theirs: 130 mm"), each side
/// with who changed it and when where that is known ("(bob at 2026-12-25T10:31:02.125Z, revision 7)").
QOR_PLATFORM_API std::string ConflictsText(const std::vector<MergeConflict>& conflicts);

/// The outcome for tools: `clean`, `conflicts` and `resolved` (each with `path`, `field`,
/// `ancestor`, `ours`, `theirs` as JSON, null where absent, the shown texts, `reason`, `taken`,
/// `oursBy` and `theirsBy`: `revision`, `author` and `time`, or null).
QOR_PLATFORM_API std::string MergeJson(const MergeOutcome& outcome);

} // namespace qor
