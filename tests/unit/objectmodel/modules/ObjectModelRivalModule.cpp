// A module for the loader's diagnostics: it registers a class under the name that the test module
// registers too, and builds its module object under another name than its file's when asked to.
#include "Framework/QORDictionary.h"
#include "Framework/QORUserCommands.h"

namespace {

class RivalWidget : public QORBaseUnknown {
public:
  const char* IsA() const override { return "ObjectModelRivalWidget"; }
};

QORBaseUnknown* CreateRivalWidget() {
  return new RivalWidget();
} // the caller owns it

QOROMModule& TheModule();

QOROMModule* RegisterRivalWidget() {
  QORFillDictionary::Register("ObjectModelTestWidget", &CreateRivalWidget);
  QORUserCommands::Register(QORUserCommandHeader{"ObjectModelTestWidget", "ObjectModelModuleCatalog", "Label", nullptr,
                                                 nullptr, nullptr, nullptr});
  return &TheModule();
}

__attribute__((used, section(QOR_REGISTRATION_SECTION)))
const QORRegistrationFunction registrationTable[] = {nullptr, &RegisterRivalWidget};

} // namespace

extern "C" const QORRegistrationFunction __start_qor_registration[];
extern "C" const QORRegistrationFunction __stop_qor_registration[];

namespace {

QOROMModule module({OBJECT_MODEL_MODULE_NAME, __start_qor_registration, __stop_qor_registration});

QOROMModule& TheModule() {
  return module;
}

} // namespace
