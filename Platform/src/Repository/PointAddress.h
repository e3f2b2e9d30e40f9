// The part of a product's address after its '#': the root, and after the last '@' the branch or
// version it names, or a revision's number.
#pragma once

#include "Platform/Repository.h"

#include <string>
#include <string_view>

namespace qor {

/// Reads `ROOT`, `ROOT@NAME` or `ROOT@N` into the root, name and revision of `address`. False with
/// `error` set (without the URL) when the root is empty or the name names nothing it could.
bool ReadPoint(std::string_view text, ProductAddress& address, std::string& error);

/// What an address shows after its root: "@NAME", "@N", "@" for the main line of a root that holds
/// an '@' (so that it reads back), else "".
std::string PointSuffix(const ProductAddress& address);

} // namespace qor
