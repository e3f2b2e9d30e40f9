// The order of display names used by automatic reorders: the locale's collation at its first level.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace qor::framework {

/// The positions (from 1) of `names` (UTF-8) in the order of the collation of `locale` ("keys" and
/// any locale without a collation of its own use the root collation), compared at the first level
/// with numeric ordering: case, accents and the normalization form are ignored, runs of digits of
/// any script compare as numbers ("Length2" before "Length10"; "07" and "7" are equal), and equal
/// names keep their order. Nothing when no collator can be made (reported as a check failure).
std::optional<std::vector<int>> DisplayNameOrder(const std::vector<std::string>& names, const std::string& locale);

} // namespace qor::framework
