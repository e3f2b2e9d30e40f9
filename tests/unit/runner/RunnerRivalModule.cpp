// A module that takes the Zundrel module's publish command over: its factory makes nothing.
#include "Framework/QORDictionary.h"

namespace {

QORBaseUnknown* CreateNothing() {
  return nullptr;
}

QOROMModule& TheModule();

QOROMModule* RegisterPublishCommand() {
  QORFillDictionary::Register("QORPLMParmPublishSynchroCmd", &CreateNothing);
  return &TheModule();
}

__attribute__((used, section(QOR_REGISTRATION_SECTION))) const QORRegistrationFunction registrationTable[] = {
    nullptr, &RegisterPublishCommand};

} // namespace

extern "C" const QORRegistrationFunction __start_qor_registration[];
extern "C" const QORRegistrationFunction __stop_qor_registration[];

namespace {

QOROMModule module({"RunnerRivalModule", __start_qor_registration, __stop_qor_registration});

QOROMModule& TheModule() {
  return module;
}

} // namespace
