// The commands the loaded modules offer to people (qor::UserCommands), as actions of the window's
// Parameter menu and toolbar: each with its label and tip from the module's catalog in the
// session's language, its keys and its icon, enabled while no command runs and the command's
// extension accepts the selection, and started as a journal's `create` line starts it, so that a
// journal being recorded says so.
#pragma once

#include "Platform/UserCommands.h"

#include <QObject>

#include <functional>
#include <vector>

class QAction;
class QWidget;

namespace studio {

class StudioController;

class ModuleCommands : public QObject {
  Q_OBJECT

public:
  /// Both borrowed; they outlive the commands. `beforeStart` makes the selection the one the user
  /// is on, as the window's own commands do.
  ModuleCommands(StudioController& controller, QWidget& window, std::function<void()> beforeStart,
                 QObject* parent = nullptr);

  /// Makes an action for each command offered since the last call (the modules load after the
  /// window shows); the new ones, in the order they were offered. A command whose class is
  /// registered by no one is left out, and keys the window uses already are left off; both are said
  /// on the program's error output.
  std::vector<QAction*> AddOffered();
  const std::vector<QAction*>& Actions() const { return _actions; }

  /// The labels and tips again, in the session's language.
  void Retranslate();
  /// Enables each command while `idle` (a product open, nothing running) and its extension accepts
  /// the selection.
  void Update(bool idle);

private:
  StudioController& _controller;
  QWidget& _window;
  std::function<void()> _beforeStart;
  std::vector<qor::UserCommand> _commands;
  std::vector<QAction*> _actions;
};

} // namespace studio
