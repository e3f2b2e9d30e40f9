// A module for the loader tests whose registrations fail: one answers nothing, one raises, one succeeds.
#include "Framework/QORDictionary.h"

#include <stdexcept>

namespace {

// Offers a loader three registrations through a table placed in its own linker section: one
// answers null, one throws and the last registers a creator and answers the module object. The
// module object is built with the section's bounds, between which the table lies.
QOROMModule& TheModule();

QORBaseUnknown* CreateNothing() {
  return nullptr;
}

QOROMModule* AnswerNothing() {
  return nullptr;
}

QOROMModule* Raise() {
  throw std::runtime_error("registration refused");
}

QOROMModule* RegisterSurvivor() {
  QORFillDictionary::Register("ObjectModelFailingModuleSurvivor", &CreateNothing);
  return &TheModule();
}

// Nothing refers to the table by name, so the used attribute keeps it from being dropped. The
// survivor stands last: a walk in table order reaches it only by going on after a null answer and
// an exception.
__attribute__((used, section(QOR_REGISTRATION_SECTION)))
const QORRegistrationFunction registrationTable[] = {nullptr, &AnswerNothing, &Raise, &RegisterSurvivor};

} // namespace

// The linker itself defines such __start_ and __stop_ symbols, for a section whose name is a valid
// C identifier.
extern "C" const QORRegistrationFunction __start_qor_registration[];
extern "C" const QORRegistrationFunction __stop_qor_registration[];

namespace {

QOROMModule module({"ObjectModelFailingModule", __start_qor_registration, __stop_qor_registration});

QOROMModule& TheModule() {
  return module;
}

} // namespace
