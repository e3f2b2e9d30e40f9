// The hello module: its module object and its registration table, which the platform walks once
// when it loads the library.
#include "HelloGreetCmd.h"
#include "HelloGreetTarget.h"
#include "HelloGreetingCtl.h"
#include "HelloObjectEdit.h"

// Bounds of the registration section, set by the linker. Hidden, so that they name this library's
// own table and never another module's.
extern "C" {
extern const QORRegistrationFunction __start_qor_registration[] __attribute__((visibility("hidden")));
extern const QORRegistrationFunction __stop_qor_registration[] __attribute__((visibility("hidden")));
}

namespace {

// Built when the library is loaded; its name is the one in the library's file name, libHello.so.
QOROMModule theModule(QOROMModuleInfo{"Hello", __start_qor_registration, __stop_qor_registration});

// Each registration function registers one thing and answers the module object.

QOROMModule* RegisterObjectEdit() {
  QORFillDictionary::Register(HelloObjectEdit::MetaObject(), QORIEdit::MetaObject(), &HelloObjectEdit::CreateBOA,
                              nullptr, 1);
  return &theModule;
}

QOROMModule* RegisterGreetCommand() {
  QORFillDictionary::Register("HelloGreetCmd", &HelloGreetCmd::Create);
  return &theModule;
}

QOROMModule* RegisterGreetTarget() {
  QORFillDictionary::Register(HelloGreetTarget::MetaObject(), QORIUserCommandTarget::MetaObject(),
                              &HelloGreetTarget::CreateBOA, nullptr, 1);
  return &theModule;
}

// Greet in a front end's menus (the studio's Parameter menu and toolbar): its label and tip from
// the command's catalog, its keys, its icon beside the library, and the extension that says when
// the selection suits it. The front end starts it as "create HelloGreetCmd" does.
QOROMModule* RegisterGreetMenuCommand() {
  QORUserCommands::Register(QORUserCommandHeader{"HelloGreetCmd", "HelloGreetCmd", "MenuLabel", "MenuTip",
                                                 "Ctrl+Shift+G", "icons/HelloGreet.svg",
                                                 HelloGreetTarget::MetaObject()});
  return &theModule;
}

QOROMModule* RegisterGreetingBuilder() {
  QORFillDictionary::Register("HelloGreetingCtlSYPMetaClassBuilder", &HelloGreetingCtl::CreateMetaClassBuilder);
  return &theModule;
}

// The table: a null first entry, then the registrations in the order the platform calls them.
// "used" keeps it although no code refers to it.
__attribute__((section(QOR_REGISTRATION_SECTION), used)) const QORRegistrationFunction registrationTable[] = {
    nullptr,
    &RegisterObjectEdit,
    &RegisterGreetCommand,
    &RegisterGreetingBuilder,
    &RegisterGreetTarget,
    &RegisterGreetMenuCommand,
};

} // namespace
