// Generated-style glue of the edit panel's introspection, written from the panel's property and
// handler table: the sizes of that table (the builder itself is an entry point of the module).
#pragma once

#include "ZundrelEntryPoints.h"

namespace QORPLMParmEditPanelSYPIntro {

/// Text properties, one per line editor bound to the panel.
inline constexpr int PropertyCount = 13;
/// Event handlers: the field and list handlers, then the display-unit handler.
inline constexpr int EventHandlerCount = 38;

} // namespace QORPLMParmEditPanelSYPIntro
