// A read-only view of the lists the volatile factory made that are still alive, so that a session
// checker can compare what a panel shows with the lists it keeps behind its controls.
#pragma once

#include "Framework/QORTypes.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qor {

struct VolatileListView {
  /// The order in which the factory made it, from 1: what tells apart the lists of a session from
  /// those left by an earlier one.
  std::uint64_t serial = 0;
  /// The name the list was made with ("List1", ...).
  std::string name;
  /// The text of each item (QORIValue::GetText), in order.
  std::vector<std::string> items;
};

/// The lists made by the volatile factory that are alive now, the oldest first. Reading them
/// changes nothing (no fact is recorded, no list is kept alive).
QOR_PLATFORM_API std::vector<VolatileListView> LiveVolatileLists();

} // namespace qor
