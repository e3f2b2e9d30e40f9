// The modules' commands in the window's menu and toolbar.
#include "ModuleCommands.h"

#include "StudioController.h"

#include "Framework/QORCatalog.h"
#include "Platform/ClassDictionary.h"

#include <QAction>
#include <QIcon>
#include <QKeySequence>
#include <QWidget>

#include <algorithm>
#include <cstdio>

namespace studio {

namespace {

// An empty key gives an empty text without asking the catalog, which is how Retranslate recognizes
// a command that has no tip.
QString CatalogText(const std::string& catalog, const std::string& key) {
  if (key.empty()) return QString();
  return QString::fromStdString(QORMsgCatalog::BuildMessage(catalog.c_str(), key.c_str()).Utf8());
}

/// Who offered a command, as a message names it.
QString Offerer(const qor::UserCommand& command) {
  return command.module.empty() ? QStringLiteral("the program")
                                : QStringLiteral("module %1").arg(QString::fromStdString(command.module));
}

/// The action of the window (or of a widget or unit in it) that answers `keys`, or null.
QAction* ActionWithKeys(QWidget& window, const QKeySequence& keys) {
  // findChildren searches the whole object tree under the window, so actions owned by nested
  // widgets count too.
  for (QAction* action : window.findChildren<QAction*>()) {
    const QList<QKeySequence> shortcuts = action->shortcuts();
    if (std::find(shortcuts.begin(), shortcuts.end(), keys) != shortcuts.end()) return action;
  }
  return nullptr;
}

void Say(const QString& text) {
  std::fprintf(stderr, "zundrel-studio: %s\n", text.toLocal8Bit().constData());
}

} // namespace

ModuleCommands::ModuleCommands(StudioController& controller, QWidget& window, std::function<void()> beforeStart,
                               QObject* parent)
    : QObject(parent), _controller(controller), _window(window), _beforeStart(std::move(beforeStart)) {}

// Can be called again after more modules load: commands that already have an action are skipped,
// and only the new actions are returned.
std::vector<QAction*> ModuleCommands::AddOffered() {
  std::vector<QAction*> added;
  for (const qor::UserCommand& command : qor::UserCommands()) {
    // The class name identifies a command. Since _commands grows inside this loop, a second offer
    // of the same class is skipped even within one call.
    const bool shown = std::any_of(_commands.begin(), _commands.end(), [&](const qor::UserCommand& known) {
      return known.commandClass == command.commandClass;
    });
    if (shown) continue;
    if (!qor::IsClassRegistered(command.commandClass.c_str())) {
      Say(QStringLiteral("%1 offers the command \"%2\", which no module registers: it is left out of the menu")
              .arg(Offerer(command), QString::fromStdString(command.commandClass)));
      // Nothing is remembered about a command left out here, so the next call checks it again and
      // adds it if its class has been registered by then.
      continue;
    }
    auto* action = new QAction(this);
    action->setObjectName(QStringLiteral("actionModule_%1").arg(QString::fromStdString(command.commandClass)));
    if (!command.icon.empty()) action->setIcon(QIcon(QString::fromStdString(command.icon.string())));
    // PortableText reads the keys the same way whatever the user's language. An empty shortcut
    // gives an empty sequence, which skips the check below.
    const QKeySequence keys =
        QKeySequence::fromString(QString::fromStdString(command.shortcut), QKeySequence::PortableText);
    if (!keys.isEmpty()) {
      // Two actions on the same keys would leave both deaf to them: the window's own keep theirs.
      if (QAction* taken = ActionWithKeys(_window, keys)) {
        Say(QStringLiteral("%1 gives \"%2\" the keys %3, which are %4's already: they are left off")
                .arg(Offerer(command), QString::fromStdString(command.commandClass),
                     keys.toString(QKeySequence::PortableText), taken->text().remove(QLatin1Char('&'))));
      } else {
        action->setShortcut(keys);
      }
    }
    // The lambda runs long after this loop, so it holds its own copy of the name and not a
    // reference into the offered list.
    const std::string commandClass = command.commandClass;
    connect(action, &QAction::triggered, this, [this, commandClass] {
      // The hook has to run before Create, because it sets the selection the command starts from.
      if (_beforeStart) _beforeStart();
      _controller.Create(commandClass);
    });
    // _commands and _actions are parallel: Retranslate and Update pair them by index, so both must
    // grow together and in the same order.
    _commands.push_back(command);
    _actions.push_back(action);
    added.push_back(action);
  }
  // The new actions have no text until this call, which labels them along with the older ones.
  Retranslate();
  return added;
}

void ModuleCommands::Retranslate() {
  for (std::size_t index = 0; index < _actions.size(); ++index) {
    const qor::UserCommand& command = _commands[index];
    _actions[index]->setText(CatalogText(command.catalog, command.labelKey));
    const QString tip = CatalogText(command.catalog, command.tipKey);
    // Without a tip the label serves, minus its mnemonic mark: "&Hole" shows as "Hole". text()
    // returns a copy, so the action keeps its mark. The status tip stays empty.
    _actions[index]->setToolTip(tip.isEmpty() ? _actions[index]->text().remove(QLatin1Char('&')) : tip);
    _actions[index]->setStatusTip(tip);
  }
}

void ModuleCommands::Update(bool idle) {
  // The session can be null; the test below then disables every action before Selection() would be
  // reached.
  const zundrel::Session* session = _controller.Session().GetSession();
  for (std::size_t index = 0; index < _actions.size(); ++index)
    _actions[index]->setEnabled(idle && session && qor::UserCommandAccepts(_commands[index], session->Selection()));
}

} // namespace studio
