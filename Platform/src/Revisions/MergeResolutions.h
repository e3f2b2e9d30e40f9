// The resolutions of a merge, and the side each conflict takes by them.
#pragma once

#include "Platform/ProductMerge.h"

#include <optional>
#include <string_view>
#include <vector>

namespace qor {

/// The side the narrowest of `resolutions` that fits the conflict at `path` and `field` takes,
/// or none.
std::optional<MergeSide> ResolvedSide(const std::vector<MergeResolution>& resolutions, std::string_view path,
                                      std::string_view field);

} // namespace qor
