// What `URL#ROOT`, `URL#ROOT@NAME` and `URL#ROOT@N` name in a repository, and the rows of each.
#pragma once

#include "Repository/LineRows.h"

#include <optional>

namespace qor::repository {

/// Looks the address's name or revision up: the main line, a branch, a version, a revision. Null,
/// with the transaction failed saying why, when the product or the name is not there.
std::optional<ProductPoint> ResolvePoint(Transaction& transaction, const ProductAddress& address);

/// Branches and versions share one namespace per product: the name's owner ("a branch", "a
/// version"), or "".
std::string OwnerOfName(Transaction& transaction, const std::string& root, const std::string& name);

/// The line a point is on, or is.
inline LineKey LineOf(const std::string& root, const ProductPoint& point) {
  return {root, point.line};
}

/// The rows of what `point` names: a line's as they are, a version's or a revision's as its line
/// had them then.
LineRows ReadPointRows(Transaction& transaction, const std::string& root, const ProductPoint& point);

} // namespace qor::repository
