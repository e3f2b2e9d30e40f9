// The order of display names used by automatic reorders: case ignored, digit runs as numbers.
#pragma once

#include <string>
#include <vector>

namespace qor::framework {

/// Negative, 0 or positive as `a` comes before, with or after `b`: letters compared without case
/// (ASCII and Latin-1), runs of digits compared by their numbers ("Length2" before "Length10";
/// "07" and "7" are equal).
int CompareDisplayNames(const std::string& a, const std::string& b);

/// The positions (from 1) of `names` in display-name order; equal names keep their order.
std::vector<int> DisplayNameOrder(const std::vector<std::string>& names);

} // namespace qor::framework
