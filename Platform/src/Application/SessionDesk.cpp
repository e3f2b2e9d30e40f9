// The desks of the sessions a process keeps open at once: the commands each runs and the frames
// each shows, the current one answering for the dialog engine, the frames and the user events.
#include "Application/UiInternals.h"
#include "Platform/DialogEngine.h"

#include <algorithm>

struct qor::SessionDesk::State {
  std::vector<framework::RunningCommand> running;
  std::vector<QORVidFraWindow*> shown;
};

namespace qor {
namespace {

SessionDesk* g_desk = nullptr;

/// The process's own, for a process that keeps one session at a time (or none).
SessionDesk::State& OwnState() {
  static SessionDesk::State state;
  return state;
}

/// Every desk made and not yet gone (made once and kept: a desk may go during the process's exit).
std::vector<SessionDesk::State*>& Desks() {
  static auto* desks = new std::vector<SessionDesk::State*>();
  return *desks;
}

SessionDesk::State& CurrentState() {
  return g_desk ? g_desk->GetState() : OwnState();
}

} // namespace

SessionDesk::SessionDesk() : _state(std::make_unique<State>()) {
  Desks().push_back(_state.get());
}

SessionDesk::~SessionDesk() {
  if (!_state->running.empty()) {
    SessionDesk* const before = g_desk;
    g_desk = this;
    QORDialogEngine::EndAll();
    FlushDelayedDestruction();
    g_desk = before == this ? nullptr : before;
  }
  std::erase(Desks(), _state.get());
  if (g_desk == this) g_desk = nullptr;
}

void SetCurrentDesk(SessionDesk* desk) {
  g_desk = desk;
}

SessionDesk* CurrentDesk() {
  return g_desk;
}

namespace framework {

std::vector<QORVidFraWindow*>& ShownFrames() {
  return CurrentState().shown;
}

std::vector<RunningCommand>& RunningCommands() {
  return CurrentState().running;
}

bool ForgetShownFrame(QORVidFraWindow& frame) {
  std::vector<QORVidFraWindow*>& shown = ShownFrames();
  if (const auto it = std::find(shown.begin(), shown.end(), &frame); it != shown.end()) {
    shown.erase(it);
    return true;
  }
  for (SessionDesk::State* desk : Desks())
    std::erase(desk->shown, &frame);
  std::erase(OwnState().shown, &frame);
  return false;
}

} // namespace framework
} // namespace qor
