// The commands the loaded modules offer to people (QORUserCommands::Register), as a front end with
// menus reads them: what to show, and whether the selection suits each.
#pragma once

#include "Framework/QORSelection.h"
#include "Framework/QORUserCommands.h"

#include <filesystem>
#include <string>
#include <vector>

namespace qor {

/// A command a module offered, its texts copied.
struct UserCommand {
  /// The module that offered it ("" for the program).
  std::string module;
  std::string commandClass;
  std::string catalog;
  std::string labelKey;
  /// "" for none.
  std::string tipKey;
  /// Portable text ("Ctrl+Shift+G"); "" for none.
  std::string shortcut;
  /// The icon's file, in the folder of the module's library; empty for none.
  std::filesystem::path icon;
  /// Null for a command that any selection suits.
  QORMetaClass* target = nullptr;
};

/// The commands offered so far, in the order they were registered (one per command class).
QOR_PLATFORM_API std::vector<UserCommand> UserCommands();

/// Whether `command` suits `selection`: always for a command without target; else when the first
/// selected object has the command's extension and it accepts the selection. What the extension
/// raises is recorded as an event error and answers false.
QOR_PLATFORM_API bool UserCommandAccepts(const UserCommand& command, QORCSO& selection);

} // namespace qor
