// Generated-style introspection glue of the name chooser, from the chooser's property and handler table.
#pragma once

#include "CommandFramework.h"

namespace QORPLMParmSynchroChooserCtlSYPIntro {

/// Makes a handler that delivers an event to OnParamNameEditCB of `object` through a weak
/// reference. Null (after a check report) when `object` is null or no name chooser.
QORSYPEventHandler* CreateOnParamNameEditCBHandler(QORBaseUnknown* object);

} // namespace QORPLMParmSynchroChooserCtlSYPIntro
