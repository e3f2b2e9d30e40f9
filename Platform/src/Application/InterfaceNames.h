// The interfaces of the contracts known by name, so that a path can be searched for an object
// offering one.
#pragma once

#include "Framework/QORBaseUnknown.h"

#include <string>

namespace qor::framework {

/// The identifier of the interface `name`, or null when no such interface is known.
const QORIID* FindInterfaceByName(const std::string& name);

} // namespace qor::framework
