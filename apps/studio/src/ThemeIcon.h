// The icons of the studio's actions.
#pragma once

#include <QIcon>

namespace studio {

/// The desktop's icon for `name`, or the one of the studio's own theme (icons/README.md) when the
/// desktop has no theme or its theme lacks that icon.
QIcon ThemeIcon(const char* name);

} // namespace studio
