// Orders of children compared apart from who joined or left them: a child added or removed is no
// reordering, a change of place of two that both lists hold is.
#pragma once

#include <string>
#include <vector>

namespace qor {

/// `ids` without those `others` does not hold, in their order.
std::vector<std::string> HeldBy(const std::vector<std::string>& ids, const std::vector<std::string>& others);

/// True when the ids both lists hold come in another order in `after` than in `before`.
bool Reordered(const std::vector<std::string>& before, const std::vector<std::string>& after);

} // namespace qor
