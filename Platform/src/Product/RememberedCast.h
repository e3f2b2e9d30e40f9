// A dynamic_cast whose answer is remembered per dynamic type, for the casts asked of every node.
#pragma once

#include <array>
#include <cstddef>
#include <typeinfo>

namespace qor {

/// dynamic_cast<To*>(from), null for a null `from`. The nodes of a product are a handful of classes
/// with many interfaces over a virtual base, where a plain dynamic_cast walks the whole hierarchy
/// (comparing type names) on every call, and a view asks for the node behind each row it lays out.
/// The answer depends only on the dynamic type and on which of its parts `from` points at, so it
/// is kept for the last few of those, per thread (a product loads off the window's thread). A type
/// is known by the address of its type_info, which stays valid as long as the process: a module
/// library that made objects is never unloaded.
template <class To, class From> To* RememberedCast(From* from) {
  if (!from) return nullptr;
  struct Known {
    const std::type_info* type = nullptr;
    std::ptrdiff_t fromOffset = 0;
    std::ptrdiff_t toOffset = 0;
    bool castable = false;
  };
  thread_local std::array<Known, 8> known;
  thread_local std::size_t next = 0;
  const std::type_info* type = &typeid(*from);
  // The start of the whole object: both offsets are taken from there.
  auto* top = static_cast<const char*>(dynamic_cast<const void*>(from));
  const std::ptrdiff_t fromOffset = reinterpret_cast<const char*>(from) - top;
  for (const Known& entry : known) {
    if (entry.type != type || entry.fromOffset != fromOffset) continue;
    return entry.castable ? reinterpret_cast<To*>(const_cast<char*>(top) + entry.toOffset) : nullptr;
  }
  To* cast = dynamic_cast<To*>(from);
  known[next] = Known{type, fromOffset, cast ? reinterpret_cast<const char*>(cast) - top : 0, cast != nullptr};
  next = (next + 1) % known.size();
  return cast;
}

} // namespace qor
