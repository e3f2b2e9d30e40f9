// The three-way merge of one order of children: reorderings are the field, joining and leaving are
// the children's own.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Platform/ProductMerge.h"

namespace qor {

struct OrderMerge {
  std::vector<std::string> ids;
  /// Both sides put the children they and the ancestor hold in different orders.
  bool conflict = false;
};

/// Merges the order `ours` and `theirs` made of `ancestor`'s. The base is the order of the side
/// that reordered (`take` when both did differently; ours when it is none), else the ancestor's;
/// the children `present` tells are in the merged state keep the base's order, and those it lacks
/// are put after the child they follow in the side that holds them (first when they follow none).
OrderMerge MergeOrder(const std::vector<std::string>& ancestor, const std::vector<std::string>& ours,
                      const std::vector<std::string>& theirs, std::optional<MergeSide> take,
                      const std::function<bool(const std::string& id)>& present);

} // namespace qor
