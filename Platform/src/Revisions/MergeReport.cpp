// The conflicts of a merge written for people and for tools.
#include "Platform/ProductMerge.h"

#include "Platform/ShownText.h"
#include "Revisions/EntryJson.h"

namespace qor {

namespace {

// An empty path stands for the settings object, and an empty field for a conflict over the node as
// a whole, so a heading reads "settings: " and a field, "Bracket/Length: value", or just
// "Bracket/Length".
std::string Heading(const MergeConflict& conflict) {
  const std::string where = conflict.path.empty() ? std::string("settings") : conflict.path;
  return conflict.field.empty() ? where : where + ": " + conflict.field;
}

// Parsing runs with exceptions off, so text that is not JSON comes back discarded and is carried
// as a plain string instead of being lost. An absent version becomes null, which reads the same as
// a field that holds JSON null.
EntryJson JsonOrNull(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  EntryJson value = EntryJson::parse(*text, nullptr, false);
  return value.is_discarded() ? EntryJson(*text) : value;
}

EntryJson ChangeByJson(const std::optional<MergeChangeBy>& by) {
  if (!by) return nullptr;
  return {{"revision", by->revision}, {"author", by->author}, {"time", by->time}};
}

/// " (bob at 2026-12-25T10:31:02.125Z, revision 7)", or nothing when it is not known.
std::string ChangeByText(const std::optional<MergeChangeBy>& by) {
  if (!by) return "";
  // What a repository holds is shown with its control characters escaped.
  return " (" + EscapeControls(by->author) + " at " + EscapeControls(by->time) + ", revision " +
         std::to_string(by->revision) + ")";
}

// Every object carries the same keys: null marks a version, side or change that is absent, and an
// empty reason stays "".
EntryJson ConflictsJson(const std::vector<MergeConflict>& conflicts) {
  EntryJson list = EntryJson::array();
  for (const MergeConflict& conflict : conflicts) {
    list.push_back({{"path", conflict.path},
                    {"field", conflict.field},
                    {"ancestor", JsonOrNull(conflict.ancestor)},
                    {"ours", JsonOrNull(conflict.ours)},
                    {"theirs", JsonOrNull(conflict.theirs)},
                    {"ancestorShown", conflict.shownAncestor},
                    {"oursShown", conflict.shownOurs},
                    {"theirsShown", conflict.shownTheirs},
                    {"reason", conflict.reason},
                    {"taken", conflict.taken ? EntryJson(std::string(MergeSideName(*conflict.taken))) : nullptr},
                    {"oursBy", ChangeByJson(conflict.oursBy)},
                    {"theirsBy", ChangeByJson(conflict.theirsBy)}});
  }
  return list;
}

} // namespace

std::string ConflictsText(const std::vector<MergeConflict>& conflicts) {
  std::string out;
  for (const MergeConflict& conflict : conflicts) {
    out += Heading(conflict) + "\n";
    // The merge gives a reason where a reference points at a node it removes; sides that merely
    // differ have none, and the line is left out.
    if (!conflict.reason.empty()) out += "  " + conflict.reason + "\n";
    out += "  ancestor: " + conflict.shownAncestor + "\n";
    out += "  ours:     " + conflict.shownOurs + ChangeByText(conflict.oursBy) + "\n";
    out += "  theirs:   " + conflict.shownTheirs + ChangeByText(conflict.theirsBy) + "\n";
    if (conflict.taken) out += "  taken:    " + std::string(MergeSideName(*conflict.taken)) + "\n";
  }
  return out;
}

// "error" is written only when the merge failed, while both lists are always there, empty or not,
// so a reader need not test for them.
std::string MergeJson(const MergeOutcome& outcome) {
  EntryJson document = EntryJson::object();
  document["clean"] = outcome.Clean();
  if (!outcome.error.empty()) document["error"] = outcome.error;
  document["conflicts"] = ConflictsJson(outcome.conflicts);
  document["resolved"] = ConflictsJson(outcome.resolved);
  // Invalid UTF-8 is replaced in the output; the library's default handler would throw on it and
  // no report would be written.
  return document.dump(2, ' ', false, EntryJson::error_handler_t::replace) + "\n";
}

} // namespace qor
