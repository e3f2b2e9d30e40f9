// A view's way through a product's tree, node by node: each step answers without walking the
// product, so that a view can show a product of any size one row at a time.
#pragma once

#include "Framework/QORBaseUnknown.h"

#include <string>

namespace qor {

/// The nodes are the objects, parameters and navigation instances of a product, as Product::Find
/// gives them (borrowed: they live as long as the product). An object that is none of those, or
/// null, holds nothing and has no owner. Positions count from 0.
namespace tree {

/// The node's child parameters and navigation instances (objects and aggregations hold some).
QOR_PLATFORM_API int CountChildParameters(QORBaseUnknown* owner);
/// The child parameter at `position`, or null out of range.
QOR_PLATFORM_API QORBaseUnknown* ChildParameterAt(QORBaseUnknown* owner, int position);
/// True when one of the node's child parameters holds child parameters of its own (an
/// aggregation that is not empty). Answered without looking at the children, so that a view of a
/// million parameters knows at once that none of their rows unfolds.
QOR_PLATFORM_API bool HasNestedParameters(QORBaseUnknown* owner);
/// The sub-objects of an object (none for the other nodes).
QOR_PLATFORM_API int CountChildObjects(QORBaseUnknown* owner);
QOR_PLATFORM_API QORBaseUnknown* ChildObjectAt(QORBaseUnknown* owner, int position);
/// The node that holds `node`, or null for the root.
QOR_PLATFORM_API QORBaseUnknown* OwnerOf(QORBaseUnknown* node);
/// The position of `node` among its owner's child parameters (or, for an object, among its
/// owner's sub-objects); -1 without an owner. `hint`, where the caller saw the node last, is
/// looked at first and then its neighbourhood, so that a known place costs nothing and a near
/// one little; the search ends at the far ends of the list.
QOR_PLATFORM_API int PositionInOwner(QORBaseUnknown* node, int hint = -1);
/// True for the objects of the tree (the root and its sub-objects).
QOR_PLATFORM_API bool IsObject(QORBaseUnknown* node);
/// The node's id (its path element), "" for a foreign object.
QOR_PLATFORM_API std::string IdOf(QORBaseUnknown* node);

} // namespace tree
} // namespace qor
