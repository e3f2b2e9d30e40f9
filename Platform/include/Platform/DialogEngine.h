// The platform's command host: starts commands, runs their state graphs after every event, ends
// them, and the session command that fathers them and records the notifications it receives.
#pragma once

#include "Framework/QORDialog.h"

#include <string>
#include <vector>

/// The name of the command's own class, as facts and transcripts show it: the factory name it was
/// created under; else, for a command that answers IsA as one of the framework's command bases (as
/// state commands without a meta-class of their own do), the name of its most derived class; else
/// what IsA answers.
QOR_PLATFORM_API std::string CommandClassName(const QORCommand& command);

/// The father of the commands a session starts; records each notification it receives as a fact.
class QOR_PLATFORM_API QORSessionCommand : public QORCommand {
  QOR_DECLARE_CLASS(QORSessionCommand)

  QORSessionCommand();
  void ReceiveNotification(QORCommand* sender, QORNotification* notification) override;
  /// The class name of the last notification received, or "" when none since the last reset.
  const std::string& GetLastNotification() const { return _last; }

protected:
  ~QORSessionCommand() override;

private:
  std::string _last;
};

class QOR_PLATFORM_API QORDialogEngine {
public:
  /// Takes over the caller's reference on `command`, sets its father, records CommandStarted,
  /// builds its graph (state commands) and runs it until it waits or ends (inside the event
  /// boundary). A command that is not a state command ends at once.
  static void Start(QORCommand* command, QORCommand* father);
  /// Tests the transitions of every running state command until none is taken.
  static void Run();
  /// Ends `command` now: records CommandEnded and releases the host's reference.
  static void End(QORCommand* command);
  /// Ends every running command (session teardown).
  static void EndAll();
  /// The running commands (borrowed), the oldest first.
  static std::vector<QORCommand*> Running();
};
