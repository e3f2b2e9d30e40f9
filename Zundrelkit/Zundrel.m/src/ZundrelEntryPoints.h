// The module's exported entry points: extension creators and factories that the registration
// table hands to the platform.
#pragma once

#include "CommandFramework.h"

/// The edit extension of a parameter object: its QORIEdit interface with a new reference.
QOR_EXPORT void* CreateBOAQORIEditQORPLMParmEdit(QORBaseUnknown* object, QORBaseUnknown* secondObject);
/// The reorder extension of a parameter object: its QORICmdReorder interface with a new reference.
QOR_EXPORT void* CreateBOAQORICmdReorderQORECmdReorderPlmParameter(QORBaseUnknown* object,
                                                                   QORBaseUnknown* secondObject);

// Factories: each returns a new object that the caller owns, or null when allocation fails.

/// An edit command without a parameter.
QOR_EXPORT QORBaseUnknown* fctCreateQORPLMParmEditCmd();
/// A publish command.
QOR_EXPORT QORBaseUnknown* fctCreateQORPLMParmPublishSynchroCmd();
/// The edit panel's introspection builder, its meta-class created.
QOR_EXPORT QORBaseUnknown* fctCreateQORPLMParmEditPanelSYPMetaClassBuilder();
/// The name chooser's introspection builder, its meta-class created.
QOR_EXPORT QORBaseUnknown* fctCreateQORPLMParmSynchroChooserCtlSYPMetaClassBuilder();
