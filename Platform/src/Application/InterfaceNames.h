// The interfaces known by name, so that a path can be searched for an object offering one.
#pragma once

#include "Framework/QORBaseUnknown.h"

#include <string>

namespace qor::framework {

/// Makes `iid` findable by its name (later registrations of a name replace earlier ones).
QOR_PLATFORM_API void RegisterInterfaceName(const QORIID& iid);
/// The identifier of the interface `name`, or null when no such interface is known.
const QORIID* FindInterfaceByName(const std::string& name);

} // namespace qor::framework
