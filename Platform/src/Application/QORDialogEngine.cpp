// The command host: starts commands, takes the transitions of running state commands after every
// event, ends commands, and the session command that fathers them.
#include "Platform/DialogEngine.h"

#include "Application/EventBoundary.h"
#include "Application/FactRecording.h"
#include "Application/StateGraph.h"
#include "Framework/QORDiagnostics.h"
#include "ObjectModel/QORClassDefinition.h"

#include <algorithm>

QOR_DEFINE_CLASS(QORSessionCommand, QORCommand, QORClassKindImplementation)

namespace {

struct RunningCommand {
  QORHandle<QORCommand> command; // the host's reference
  QORStateCommand* stateCommand; // the same object as a state command, or null
};

std::vector<RunningCommand>& RunningCommands() {
  static std::vector<RunningCommand> running;
  return running;
}

bool g_engineRunning = false;

/// Transitions taken in one Run before the engine decides the graph loops.
constexpr int kTransitionLimit = 10000;

void RecordCommandFact(qor::FactKind kind, const QORCommand& command) {
  qor::framework::Record(kind, command.IsA());
}

QORStateCommand* RunningStateCommand(const QORCommand* command) {
  for (const RunningCommand& entry : RunningCommands()) {
    if (entry.command.get() == command) return entry.stateCommand;
  }
  return nullptr;
}

} // namespace

namespace qor::framework {

bool IsRunningCommand(const QORCommand* command) {
  return std::any_of(RunningCommands().begin(), RunningCommands().end(),
                     [command](const RunningCommand& entry) { return entry.command.get() == command; });
}

} // namespace qor::framework

QORSessionCommand::QORSessionCommand() : QORCommand("Session") {}
QORSessionCommand::~QORSessionCommand() = default;

void QORSessionCommand::ReceiveNotification(QORCommand* sender, QORNotification* notification) {
  if (!notification) return;
  _last = notification->IsA();
  qor::framework::Record(qor::FactKind::Notification, sender ? sender->IsA() : "", {}, 0, _last);
}

void QORDialogEngine::Start(QORCommand* command, QORCommand* father) {
  if (!command) return;
  QORStateCommand* stateCommand = dynamic_cast<QORStateCommand*>(command);
  RunningCommands().push_back({QORHandle<QORCommand>::Adopt(command), stateCommand});
  command->SetFather(father);
  RecordCommandFact(qor::FactKind::CommandStarted, *command);
  const std::string operation = std::string("start of ") + command->IsA();
  qor::framework::RunServedEvent(operation, command, [command, stateCommand] {
    if (!stateCommand) {
      End(command);
      return;
    }
    stateCommand->BuildGraph();
    stateCommand->_graph->started = true;
    stateCommand->_current = stateCommand->_graph->initial;
    if (!stateCommand->_current) End(command);
  });
}

void QORDialogEngine::Run() {
  // A view may run a nested event loop from inside an action (a modal box): the outer run goes on
  // testing once it returns.
  if (g_engineRunning) return;
  g_engineRunning = true;
  int taken = 0;
  bool progressed = true;
  while (progressed && taken < kTransitionLimit) {
    progressed = false;
    std::vector<RunningCommand> snapshot = RunningCommands();
    for (RunningCommand& entry : snapshot) {
      QORStateCommand* command = entry.stateCommand;
      if (!command || !RunningStateCommand(command) || !command->_current) continue;
      qor::framework::ServingCommand serving(command);
      const std::string operation = std::string("transition of ") + command->IsA();
      qor::framework::CatchEventError(operation, command, [&] {
        std::vector<QORDialogAgent*> consumed;
        QORDialogTransition* transition = command->_graph->Choose(*command->_current, consumed);
        if (!transition) return;
        progressed = true;
        ++taken;
        for (QORDialogAgent* agent : consumed)
          agent->InitializeAcquisition();
        if (QORAction* action = transition->GetAction()) action->Run();
        if (!RunningStateCommand(command)) return;
        command->_current = transition->GetTo();
        if (!command->_current) End(command);
      });
    }
  }
  g_engineRunning = false;
  if (taken >= kTransitionLimit) {
    CheckFailure__("the dialog engine stopped: the transitions of a command loop without waiting", "QORDialogEngine",
                   __LINE__);
  }
}

void QORDialogEngine::End(QORCommand* command) {
  auto& running = RunningCommands();
  const auto it = std::find_if(running.begin(), running.end(),
                               [command](const RunningCommand& entry) { return entry.command.get() == command; });
  if (it == running.end()) return;
  QORHandle<QORCommand> ended = std::move(it->command);
  running.erase(it);
  RecordCommandFact(qor::FactKind::CommandEnded, *ended);
  ended.reset();
}

void QORDialogEngine::EndAll() {
  while (!RunningCommands().empty())
    End(RunningCommands().back().command.get());
}

std::vector<QORCommand*> QORDialogEngine::Running() {
  std::vector<QORCommand*> commands;
  for (const RunningCommand& entry : RunningCommands())
    commands.push_back(entry.command.get());
  return commands;
}
