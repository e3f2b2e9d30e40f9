// The expectations a journal recorded with checks gets after a command that changed the product:
// what each changed field of each parameter holds now, and the order of the children a reorder
// moved, so that the journal replays as a test of the module's behaviour.
#pragma once

#include "Platform/ProductChanges.h"
#include "Platform/ProductModel.h"

#include <string>
#include <vector>

namespace studio {

/// The words of each `expect` line (from "expect" on) that `change` calls for: `expect param PATH
/// FIELD VALUE...` for every field whose value differs from before, and `expect children OWNER
/// ID...` for every owner whose order changed. The states before are read by putting the
/// change's own states back for a moment (nothing is written through the parameters' writers).
std::vector<std::vector<std::string>> ChecksFor(const qor::Product& product, const qor::ProductChange& change);

} // namespace studio
