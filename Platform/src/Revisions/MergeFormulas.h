// The formulas of a merged state recomputed before the merge is written: each side's values were
// right for its own inputs, and a merge can take a formula's inputs from one side and its value
// from the other.
#pragma once

#include "Platform/ProductMerge.h"
#include "Platform/ProductState.h"

#include <string>

namespace qor {

/// Recomputes every formula of `merged` on its merged inputs, in dependency order, so that what a
/// merge writes holds each formula's value; a value its formula gives but for rounding stays. A
/// cycle that the two sides make together is merged as a file holding one loads: its formulas
/// marked, their values kept, for the user to mend. False with `error` set when the merged state
/// does not load as a product; `merged` is then unchanged.
bool RecomputeMergedFormulas(ProductState& merged, std::string& error);

/// Takes out of `outcome`'s conflicts those on the value of a parameter whose formula both sides
/// hold alike: each side computed it from its own inputs, and the recompute of the merged state
/// decides it (the merged state keeps ours until then).
void DropComputedConflicts(MergeOutcome& outcome, const ProductState& ours, const ProductState& theirs);

} // namespace qor
