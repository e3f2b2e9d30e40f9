// The module's exported entry points: extension creators and factories that the registration
// table hands to the platform.
#pragma once

#include "CommandFramework.h"

QOR_EXPORT void* CreateBOAQORIEditQORPLMParmEdit(QORBaseUnknown* object, QORBaseUnknown* secondObject);
QOR_EXPORT void* CreateBOAQORICmdReorderQORECmdReorderPlmParameter(QORBaseUnknown* object,
                                                                   QORBaseUnknown* secondObject);
QOR_EXPORT QORBaseUnknown* fctCreateQORPLMParmEditCmd();
QOR_EXPORT QORBaseUnknown* fctCreateQORPLMParmPublishSynchroCmd();
QOR_EXPORT QORBaseUnknown* fctCreateQORPLMParmEditPanelSYPMetaClassBuilder();
QOR_EXPORT QORBaseUnknown* fctCreateQORPLMParmSynchroChooserCtlSYPMetaClassBuilder();
