// The command host: starts commands, takes the transitions of running state commands after every
// event, ends commands, and the session command that fathers them.
#include "Platform/DialogEngine.h"

#include "Application/EventBoundary.h"
#include "Application/FactRecording.h"
#include "Application/StateGraph.h"
#include "Application/UiInternals.h"
#include "Framework/QORDiagnostics.h"
#include "ObjectModel/QORClassDefinition.h"
#include "Platform/ClassDictionary.h"
#include "Product/FormulaCommands.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <typeinfo>

// Hosts commands from start to end around one shared list, RunningCommands(), where an entry holds
// the command's reference, its state-command view and its formulas. Start adds the entry and
// builds the graph inside a served event; the event boundary then calls Run, which takes
// transitions until a whole pass takes none. End removes the entry and lets the reference go.
// Being in that list is what makes a command running, so code that has called out to an action
// looks the command up again before touching it.
QOR_DEFINE_CLASS(QORSessionCommand, QORCommand, QORClassKindImplementation)

namespace {

using qor::framework::RunningCommand;
using qor::framework::RunningCommands;

bool g_engineRunning = false;

/// Transitions taken in one Run before the engine decides the graph loops.
constexpr int kTransitionLimit = 10000;

void RecordCommandFact(qor::FactKind kind, const QORCommand& command) {
  qor::framework::Record(kind, CommandClassName(command));
}

// True when IsA gives only a base's name, which says too little to identify the command.
bool AnswersAsACommandBase(const QORCommand& command) {
  const std::string_view name = command.IsA();
  return name == QORStateCommand::ClassName() || name == QORDialogAgent::ClassName() || name == QORCommand::ClassName();
}

/// The unqualified name of the object's most derived C++ class, or "" when it cannot be read.
std::string DynamicClassName(const QORCommand& command) {
  int status = 0;
  // __cxa_demangle allocates its result with malloc, so it must be released with free.
  std::unique_ptr<char, decltype(&std::free)> demangled(
      abi::__cxa_demangle(typeid(command).name(), nullptr, nullptr, &status), &std::free);
  if (status != 0 || !demangled) return {};
  const std::string_view qualified = demangled.get();
  // The last "::" outside template arguments ends the namespaces and enclosing classes.
  std::size_t start = 0;
  // For "a::B<c::D>" the "::" at index 1 sets start to 3; the one inside the brackets is at depth
  // 1 and is skipped, leaving "B<c::D>".
  int depth = 0;
  for (std::size_t i = 0; i + 1 < qualified.size(); ++i) {
    if (qualified[i] == '<') ++depth;
    if (qualified[i] == '>') --depth;
    if (depth == 0 && qualified[i] == ':' && qualified[i + 1] == ':') start = i + 2;
  }
  return std::string(qualified.substr(start));
}

// Compares addresses without reading through `command`. Null means either not running or running
// without being a state command.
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

std::string CommandClassName(const QORCommand& command) {
  if (std::string created = qor::CreatedUnderName(command); !created.empty()) return created;
  if (AnswersAsACommandBase(command)) {
    if (std::string dynamic = DynamicClassName(command); !dynamic.empty()) return dynamic;
  }
  return command.IsA();
}

QORSessionCommand::QORSessionCommand() : QORCommand("Session") {}
QORSessionCommand::~QORSessionCommand() = default;

void QORSessionCommand::ReceiveNotification(QORCommand* sender, QORNotification* notification) {
  if (!notification) return;
  _last = notification->IsA();
  qor::framework::Record(qor::FactKind::Notification, sender ? CommandClassName(*sender) : "", {}, 0, _last);
}

// Takes over the caller's reference. The entry is listed before the event begins, so an error
// while building the graph finds the command running and ends it. The command may already have
// ended when this returns.
void QORDialogEngine::Start(QORCommand* command, QORCommand* father) {
  if (!command) return;
  QORStateCommand* stateCommand = dynamic_cast<QORStateCommand*>(command);
  RunningCommands().push_back(
      {QORHandle<QORCommand>::Adopt(command), stateCommand, qor::ModuleCommandFormulas::Open()});
  command->SetFather(father);
  RecordCommandFact(qor::FactKind::CommandStarted, *command);
  const std::string operation = "start of " + CommandClassName(*command);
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
  // The limit is tested between passes, so it can be overshot: three commands moving in every pass
  // stand at 9999 after 3333 passes and stop at 10002.
  while (progressed && taken < kTransitionLimit) {
    progressed = false;
    // Actions can start or end commands, which changes the live list; the loop walks a copy so its
    // iteration stays valid.
    std::vector<RunningCommand> snapshot = RunningCommands();
    for (RunningCommand& entry : snapshot) {
      QORStateCommand* command = entry.stateCommand;
      if (!command || !RunningStateCommand(command) || !command->_current) continue;
      qor::framework::ServingCommand serving(command);
      const std::string operation = "transition of " + CommandClassName(*command);
      // Each command has its own catch: an error in its condition or action ends that command, and
      // the others still get their turn.
      qor::framework::CatchEventError(operation, command, [&] {
        std::vector<QORDialogAgent*> consumed;
        QORDialogTransition* transition = command->_graph->Choose(*command->_current, consumed);
        if (!transition) return;
        progressed = true;
        ++taken;
        for (QORDialogAgent* agent : consumed)
          agent->InitializeAcquisition();
        if (QORAction* action = transition->GetAction()) action->Run();
        // The action may have ended this command; its state must not be written then.
        if (!RunningStateCommand(command)) return;
        command->_current = transition->GetTo();
        // A transition that leads to no state is how a graph finishes.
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
  // The entry is emptied and erased before anything else runs, so a nested End of the same command
  // finds nothing and returns. The local handle keeps the command alive until its end is recorded.
  QORHandle<QORCommand> ended = std::move(it->command);
  const std::shared_ptr<qor::ModuleCommandFormulas> formulas = std::move(it->formulas);
  running.erase(it);
  // Before the command ends: what depends on its writes is recomputed within it.
  if (formulas) formulas->Close();
  RecordCommandFact(qor::FactKind::CommandEnded, *ended);
  ended.reset();
}

// Ends the last entry first and reads the list afresh each time, since ending one command may
// change it.
void QORDialogEngine::EndAll() {
  while (!RunningCommands().empty())
    End(RunningCommands().back().command.get());
}

// The pointers carry no reference of their own.
std::vector<QORCommand*> QORDialogEngine::Running() {
  std::vector<QORCommand*> commands;
  for (const RunningCommand& entry : RunningCommands())
    commands.push_back(entry.command.get());
  return commands;
}
