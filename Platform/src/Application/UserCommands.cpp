// The commands the modules offer to people, and whether the selection suits each.
#include "Platform/UserCommands.h"

#include "Application/EventBoundary.h"
#include "ObjectModel/ObjectModelInternals.h"
#include "ObjectModel/QORClassDefinition.h"

#include <algorithm>
#include <mutex>
#include <optional>

QOR_DEFINE_INTERFACE(QORIUserCommandTarget, QORBaseUnknown)

namespace {

struct Offered {
  std::mutex mutex;
  std::vector<qor::UserCommand> commands; // in registration order
};

Offered& TheOffered() {
  return qor::objectmodel::ProcessLived<Offered>();
}

void Forget() {
  Offered& offered = TheOffered();
  std::lock_guard lock(offered.mutex);
  offered.commands.clear();
}

std::string Copied(const char* text) {
  return text ? std::string(text) : std::string();
}

std::string Who(const std::string& module) {
  return module.empty() ? std::string("the program") : "module " + module;
}

} // namespace

void QORUserCommands::Register(const QORUserCommandHeader& header) {
  if (!header.commandClass || !*header.commandClass || !header.catalog || !*header.catalog || !header.labelKey ||
      !*header.labelKey) {
    CheckFailure__("user command without command class, catalog or label key", "QORUserCommands", __LINE__);
    return;
  }
  qor::objectmodel::AddDictionaryResetHook(&Forget);
  qor::UserCommand command;
  command.module = qor::objectmodel::RegisteringModule();
  command.commandClass = header.commandClass;
  command.catalog = header.catalog;
  command.labelKey = header.labelKey;
  command.tipKey = Copied(header.tipKey);
  command.shortcut = Copied(header.shortcut);
  // Relative to the library's folder, as the module's catalogs and styles are: the program's own
  // (no module) from the working folder.
  if (header.icon && *header.icon) command.icon = qor::objectmodel::RegisteringModuleFolder() / header.icon;
  command.target = header.target;

  std::optional<std::string> replaced;
  {
    Offered& offered = TheOffered();
    std::lock_guard lock(offered.mutex);
    auto known = std::find_if(offered.commands.begin(), offered.commands.end(), [&](const qor::UserCommand& earlier) {
      return earlier.commandClass == command.commandClass;
    });
    if (known == offered.commands.end()) {
      offered.commands.push_back(std::move(command));
      return;
    }
    if (known->module != command.module) replaced = known->module;
    *known = std::move(command);
  }
  if (!replaced) return;
  // The later one wins, as for classes registered by name; a module that takes another's menu
  // command over changes what people get from it, so it is said.
  const std::string message = Who(qor::objectmodel::RegisteringModule()) + " replaces the menu command \"" +
                              header.commandClass + "\" that " + Who(*replaced) + " offered";
  CheckFailure__(message.c_str(), "QORUserCommands", __LINE__);
}

namespace qor {

std::vector<UserCommand> UserCommands() {
  Offered& offered = TheOffered();
  std::lock_guard lock(offered.mutex);
  return offered.commands;
}

bool UserCommandAccepts(const UserCommand& command, QORCSO& selection) {
  if (!command.target) return true;
  auto* path = dynamic_cast<QORPathElement*>(selection.GetElement(1));
  QORBaseUnknown* leaf = path && path->GetSize() > 0 ? (*path)[path->GetSize()] : nullptr;
  if (!leaf) return false;
  QORBaseUnknown* object = leaf->GetImpl() ? leaf->GetImpl() : leaf;
  bool accepts = false;
  // The module's code: what it raises is told, and the command is not offered.
  framework::CatchEventError("AcceptsSelection", nullptr, [&] {
    void* given = nullptr;
    if (QORObjectModelInternals::QueryExtension(*object, QORIUserCommandTarget::IID(), &given, command.target) != S_OK)
      return;
    const QORIUserCommandTarget_var target =
        QORIUserCommandTarget_var::Adopt(static_cast<QORIUserCommandTarget*>(given));
    accepts = target && target->AcceptsSelection(&selection);
  });
  return accepts;
}

} // namespace qor
