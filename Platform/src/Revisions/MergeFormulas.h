// The formulas of a merged state recomputed before the merge is written: each side's values were
// right for its own inputs, and a merge can take a formula's inputs from one side and its value
// from the other.
#pragma once

#include "Platform/ProductState.h"

#include <string>

namespace qor {

/// Recomputes every formula of `merged` on its merged inputs, in dependency order, so that what a
/// merge writes holds each formula's value. False with `error` set when the merged formulas cannot
/// stand (a cycle that the two sides make together); `merged` is then unchanged.
bool RecomputeMergedFormulas(ProductState& merged, std::string& error);

} // namespace qor
