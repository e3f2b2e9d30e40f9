// Relative orders of children.
#include "Revisions/OrderLists.h"

#include <string_view>
#include <unordered_set>

namespace qor {

std::vector<std::string> HeldBy(const std::vector<std::string>& ids, const std::vector<std::string>& others) {
  // The set holds views into `others`, so it must not outlive that list.
  const std::unordered_set<std::string_view> held(others.begin(), others.end());
  std::vector<std::string> kept;
  kept.reserve(ids.size());
  for (const std::string& id : ids)
    if (held.count(id)) kept.push_back(id);
  return kept;
}

bool Reordered(const std::vector<std::string>& before, const std::vector<std::string>& after) {
  if (before == after) return false;
  // From A B C to A C D both sides reduce to A C: no reordering. From A B C to C A they give A C
  // and C A.
  return HeldBy(before, after) != HeldBy(after, before);
}

} // namespace qor
