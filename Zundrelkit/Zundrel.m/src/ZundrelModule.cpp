// The module object and its registration table, which the platform walks once when it loads us.
#include "QORECmdReorderPlmParameter.h"
#include "QORPLMParmEdit.h"
#include "ZundrelEntryPoints.h"

// Bounds of the registration section, set by the linker; hidden, so that they name this library's
// own table and never another module's.
extern "C" {
extern const QORRegistrationFunction __start_qor_registration[] __attribute__((visibility("hidden")));
extern const QORRegistrationFunction __stop_qor_registration[] __attribute__((visibility("hidden")));
}

namespace {

QOROMModule theModule(QOROMModuleInfo{"Zundrel", __start_qor_registration, __stop_qor_registration});

QOROMModule* RegisterReorderExtension() {
  QORFillDictionary::Register(QORECmdReorderPlmParameter::MetaObject(), QORICmdReorder::MetaObject(),
                              &CreateBOAQORICmdReorderQORECmdReorderPlmParameter, nullptr, 1);
  return &theModule;
}

QOROMModule* RegisterEditExtension() {
  QORFillDictionary::Register(QORPLMParmEdit::MetaObject(), QORIEdit::MetaObject(), &CreateBOAQORIEditQORPLMParmEdit,
                              nullptr, 1);
  return &theModule;
}

QOROMModule* RegisterEditCommand() {
  QORFillDictionary::Register("QORPLMParmEditCmd", &fctCreateQORPLMParmEditCmd);
  return &theModule;
}

QOROMModule* RegisterEditPanelBuilder() {
  QORFillDictionary::Register("QORPLMParmEditPanelSYPMetaClassBuilder",
                              &fctCreateQORPLMParmEditPanelSYPMetaClassBuilder);
  return &theModule;
}

QOROMModule* RegisterPublishCommand() {
  QORFillDictionary::Register("QORPLMParmPublishSynchroCmd", &fctCreateQORPLMParmPublishSynchroCmd);
  return &theModule;
}

QOROMModule* RegisterChooserBuilder() {
  QORFillDictionary::Register("QORPLMParmSynchroChooserCtlSYPMetaClassBuilder",
                              &fctCreateQORPLMParmSynchroChooserCtlSYPMetaClassBuilder);
  return &theModule;
}

// The table: a null first entry, then the registrations in the order the platform calls them.
__attribute__((section(QOR_REGISTRATION_SECTION), used)) const QORRegistrationFunction registrationTable[] = {
    nullptr,
    &RegisterReorderExtension,
    &RegisterEditExtension,
    &RegisterEditCommand,
    &RegisterEditPanelBuilder,
    &RegisterPublishCommand,
    &RegisterChooserBuilder,
};

} // namespace
