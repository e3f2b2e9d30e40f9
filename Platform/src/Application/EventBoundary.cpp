// The event boundary: catches what an event raises, ends the command it served, runs the dialog
// engine and releases what waited for the event to be over.
#include "Application/EventBoundary.h"

#include "Application/FactRecording.h"
#include "Application/UiInternals.h"
#include "Platform/DialogEngine.h"
#include "Platform/UiModel.h"

#include <exception>
#include <vector>

namespace qor::framework {
namespace {

int g_eventDepth = 0;
QORCommand* g_served = nullptr;
std::vector<QORBaseUnknown_var> g_waitingRelease;

void RecordEventError(const std::string& operation, const std::string& what) {
  Record(FactKind::EventError, what + " (in " + operation + ")", {}, 0, operation);
}

/// Counts the event in progress for the guard's life.
class EventDepth {
public:
  EventDepth() { ++g_eventDepth; }
  ~EventDepth() { --g_eventDepth; }
  EventDepth(const EventDepth&) = delete;
  EventDepth& operator=(const EventDepth&) = delete;
};

} // namespace

bool InEvent() {
  return g_eventDepth > 0;
}

void ReleaseAfterEvent(QORBaseUnknown* object) {
  if (!object) return;
  QORBaseUnknown_var owned = QORBaseUnknown_var::Adopt(object);
  if (InEvent()) g_waitingRelease.push_back(std::move(owned));
}

QORCommand* ServedCommand() {
  return g_served;
}

ServingCommand::ServingCommand(QORCommand* command) : _previous(g_served) {
  g_served = command;
}
ServingCommand::~ServingCommand() {
  g_served = _previous;
}

bool CatchEventError(const std::string& operation, QORCommand* served, const std::function<void()>& work) {
  std::string what;
  try {
    work();
    return true;
  } catch (const QORNullHandleError& error) {
    what = error.Operation();
  } catch (const std::exception& error) {
    what = error.what();
  } catch (...) {
    what = "an unknown exception";
  }
  RecordEventError(operation, what);
  if (served && IsRunningCommand(served)) QORDialogEngine::End(served);
  return false;
}

bool RunServedEvent(const std::string& operation, QORCommand* served, const std::function<void()>& work) {
  bool ok = true;
  {
    EventDepth depth;
    ServingCommand serving(served);
    ok = CatchEventError(operation, served, work);
    QORDialogEngine::Run();
  }
  if (!InEvent()) {
    FlushDelayedDestruction();
    AnnounceCreatedWidgets();
  }
  return ok;
}

} // namespace qor::framework

namespace qor {

bool RunEvent(const std::function<void()>& work) {
  return framework::RunServedEvent("event", framework::ServedCommand(), work);
}

void FlushDelayedDestruction() {
  // Releasing an object may schedule others (a command's frames): go on until none is left.
  while (!framework::g_waitingRelease.empty()) {
    std::vector<QORBaseUnknown_var> batch;
    batch.swap(framework::g_waitingRelease);
    for (QORBaseUnknown_var& object : batch)
      object.reset();
  }
}

} // namespace qor
