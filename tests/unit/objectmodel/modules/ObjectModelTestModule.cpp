// A module for the loader tests: null entries among three registrations that count their calls.
#include "Framework/QORDictionary.h"
#include "Framework/QORUserCommands.h"

namespace {

int entryCalls[3] = {0, 0, 0};

class ModuleWidget : public QORBaseUnknown {
public:
  const char* IsA() const override { return "ObjectModelTestWidget"; }
};

QORBaseUnknown* CreateModuleWidget() {
  return new ModuleWidget();
} // the caller owns it

QOROMModule& TheModule();

QOROMModule* RegisterWidget() {
  ++entryCalls[0];
  QORFillDictionary::Register("ObjectModelTestWidget", &CreateModuleWidget);
  QORUserCommands::Register(QORUserCommandHeader{"ObjectModelTestWidget", "ObjectModelModuleCatalog", "Label", nullptr,
                                                 "Ctrl+Shift+W", "icons/Widget.svg", nullptr});
  return &TheModule();
}

QOROMModule* RegisterSecond() {
  ++entryCalls[1];
  return &TheModule();
}

QOROMModule* RegisterThird() {
  ++entryCalls[2];
  return &TheModule();
}

__attribute__((used, section(QOR_REGISTRATION_SECTION))) const QORRegistrationFunction registrationTable[] = {
    nullptr, &RegisterWidget, nullptr, &RegisterSecond, &RegisterThird};

} // namespace

extern "C" const QORRegistrationFunction __start_qor_registration[];
extern "C" const QORRegistrationFunction __stop_qor_registration[];

namespace {

QOROMModule module({"ObjectModelTestModule", __start_qor_registration, __stop_qor_registration});

QOROMModule& TheModule() {
  return module;
}

} // namespace

/// How many times registration entry `entry` (0 to 2) has been called.
extern "C" QOR_EXPORT int ObjectModelTestModuleCalls(int entry) {
  return entryCalls[entry];
}
