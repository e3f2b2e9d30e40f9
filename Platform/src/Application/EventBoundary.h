// The event boundary inside the platform: events in progress, the command an event serves, and
// the objects whose release waits until the current event is over.
#pragma once

#include "Framework/QORDialog.h"

#include <functional>
#include <string>

namespace qor::framework {

/// True while an event (or a command's start) is being handled.
bool InEvent();

/// Takes over one reference on `object` and releases it once the current event is over (at once
/// when no event is being handled).
void ReleaseAfterEvent(QORBaseUnknown* object);

/// Runs `work` as one event serving `served` (may be null); see qor::RunEvent.
bool RunServedEvent(const std::string& operation, QORCommand* served, const std::function<void()>& work);

/// Runs `work`, catching what it raises: the error is recorded as an EventError fact naming
/// `operation`, and `served`, when it is still running, is ended. Answers false when it raised.
bool CatchEventError(const std::string& operation, QORCommand* served, const std::function<void()>& work);

/// The command being served by the event in progress, or null.
QORCommand* ServedCommand();

/// Makes `command` the served one for the guard's life.
class ServingCommand {
public:
  explicit ServingCommand(QORCommand* command);
  ~ServingCommand();
  ServingCommand(const ServingCommand&) = delete;
  ServingCommand& operator=(const ServingCommand&) = delete;

private:
  QORCommand* _previous;
};

/// True when `command` is one of the engine's running commands (compares addresses only).
bool IsRunningCommand(const QORCommand* command);

} // namespace qor::framework
