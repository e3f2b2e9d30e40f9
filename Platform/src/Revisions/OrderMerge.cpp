// Merging orders of children.
#include "Revisions/OrderMerge.h"

#include "Revisions/OrderLists.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace qor {

namespace {

/// The ids all three lists hold, in the order of `list`.
std::vector<std::string> CommonOf(const std::vector<std::string>& list, const std::vector<std::string>& second,
                                  const std::vector<std::string>& third) {
  return HeldBy(HeldBy(list, second), third);
}

/// Puts the present ids of `source` that `merged` lacks after the one they follow in `source`.
void InsertMissing(const std::vector<std::string>& source, std::vector<std::string>& merged,
                   const std::function<bool(const std::string&)>& present) {
  std::unordered_set<std::string_view> held(merged.begin(), merged.end());
  std::vector<std::pair<std::string, std::string>> missing; // id, the id it follows ("" for none)
  std::string follows;
  for (const std::string& id : source) {
    if (held.count(id)) {
      follows = id;
      continue;
    }
    if (!present(id)) continue;
    missing.emplace_back(id, follows);
    follows = id;
  }
  if (missing.empty()) return;
  // Each missing id goes straight after its predecessor, which is in `merged` or missing before it.
  std::unordered_map<std::string, std::vector<std::string>> after;
  std::vector<std::string> first;
  for (auto& [id, predecessor] : missing)
    (predecessor.empty() ? first : after[predecessor]).push_back(id);
  std::vector<std::string> result;
  result.reserve(merged.size() + missing.size());
  // Depth first without recursion: a thousand ids added in a row follow one another.
  const auto put = [&](const std::string& start) {
    std::vector<const std::string*> stack{&start};
    while (!stack.empty()) {
      const std::string* id = stack.back();
      stack.pop_back();
      result.push_back(*id);
      if (auto found = after.find(*id); found != after.end())
        for (auto next = found->second.rbegin(); next != found->second.rend(); ++next)
          stack.push_back(&*next);
    }
  };
  for (const std::string& id : first)
    put(id);
  for (const std::string& id : merged)
    put(id);
  merged = std::move(result);
}

} // namespace

OrderMerge MergeOrder(const std::vector<std::string>& ancestor, const std::vector<std::string>& ours,
                      const std::vector<std::string>& theirs, std::optional<MergeSide> take,
                      const std::function<bool(const std::string& id)>& present) {
  OrderMerge outcome;
  const std::vector<std::string> common = CommonOf(ancestor, ours, theirs);
  const bool oursReordered = CommonOf(ours, ancestor, theirs) != common;
  const bool theirsReordered = CommonOf(theirs, ancestor, ours) != common;
  const std::vector<std::string>* base = &ancestor;
  if (oursReordered && theirsReordered && CommonOf(ours, ancestor, theirs) != CommonOf(theirs, ancestor, ours)) {
    outcome.conflict = true;
    base = take == MergeSide::Theirs ? &theirs : &ours;
  } else if (oursReordered) {
    base = &ours;
  } else if (theirsReordered) {
    base = &theirs;
  }
  for (const std::string& id : *base)
    if (present(id)) outcome.ids.push_back(id);
  for (const std::vector<std::string>* source : {&ours, &theirs, &ancestor})
    if (source != base) InsertMissing(*source, outcome.ids, present);
  return outcome;
}

} // namespace qor
