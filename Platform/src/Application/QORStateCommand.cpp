// State commands: their states, transitions, conditions and actions, and the choice of transition
// that the dialog engine takes.
#include "Application/StateGraph.h"

#include "Application/AgentStates.h"
#include "ObjectModel/QORClassDefinition.h"
#include "Platform/DialogEngine.h"

// Builds and owns the graph of a state command, and picks the transition to take out of a given
// state. States and transitions are added through the command, with conditions and actions made
// from callbacks or from an agent's output. Choose then evaluates the conditions and reports which
// agents' outputs the chosen transition consumes. It changes no agent itself, so acting on that
// list is left to its caller.
QOR_DEFINE_CLASS(QORStateCommand, QORDialogAgent, QORClassKindImplementation)

namespace {

// Wraps a callback as a condition. With `negate` set the result is inverted: a method returning
// false gives false != true, so the condition holds.
class MethodCondition final : public QORCondition {
public:
  MethodCondition(std::function<bool(void*)> method, void* data, bool negate)
      : _method(std::move(method)), _data(data), _negate(negate) {}
  bool Evaluate() override { return _method(_data) != _negate; }

private:
  std::function<bool(void*)> _method;
  void* _data;
  bool _negate;
};

/// Holds while the agent's output is set; the agent is referenced weakly, so a deleted agent's
/// condition simply never holds.
class OutputSetCondition final : public QORCondition {
public:
  explicit OutputSetCondition(QORDialogAgent* agent) : _agent(agent), _reference(agent) {}
  // The weak reference is tested first, so the raw agent pointer is never followed once the agent
  // is gone.
  bool Evaluate() override { return GetAgent() && _agent->IsOutputSet(); }
  QORDialogAgent* GetAgent() const override { return _reference.IsSet() && !_reference.IsGone() ? _agent : nullptr; }

private:
  QORDialogAgent* _agent;
  QORBaseUnknown_WR _reference;
};

class MethodAction final : public QORAction {
public:
  MethodAction(std::function<bool(void*)> method, void* data) : _method(std::move(method)), _data(data) {}
  bool Run() override { return _method(_data); }

private:
  std::function<bool(void*)> _method;
  void* _data;
};

bool AnyAgentOutputSet(const QORDialogState& state) {
  for (int position = 1; position <= state.GetAgentCount(); ++position) {
    if (state.GetAgent(position)->IsOutputSet()) return true;
  }
  return false;
}

} // namespace

QORStateCommand::Graph::~Graph() {
  // The destructor body runs before the members are destroyed, so each state is still alive while
  // it is forgotten.
  for (const auto& state : states)
    qor::framework::ForgetState(state.get());
}

// Takes the first transition from `state`, in declaration order, that is ready. Only between
// conditions tied to agents does acceptance order override declaration order. `consumed` is
// cleared first, so it is empty when null comes back.
QORDialogTransition* QORStateCommand::Graph::Choose(QORDialogState& state,
                                                    std::vector<QORDialogAgent*>& consumed) const {
  consumed.clear();
  const bool stateHasAgents = state.GetAgentCount() > 0;
  for (const auto& transition : transitions) {
    if (transition->GetFrom() != &state) continue;
    QORCondition* condition = transition->GetCondition();
    if (!condition) {
      // Out of a state with agents, an unconditioned transition waits for any of its agents.
      if (stateHasAgents && !AnyAgentOutputSet(state)) continue;
      // Each agent that is set is consumed here, not just the one that let the transition through.
      for (int position = 1; position <= state.GetAgentCount(); ++position) {
        if (state.GetAgent(position)->IsOutputSet()) consumed.push_back(state.GetAgent(position));
      }
      return transition.get();
    }
    if (!condition->Evaluate()) continue;
    // A condition tied to no agent wins by its place in the list and consumes nothing.
    if (!condition->GetAgent()) return transition.get();
    // Several agents may be set: the one accepted first wins, whatever the declaration order.
    QORDialogTransition* earliest = transition.get();
    unsigned long earliestOrder = condition->GetAgent()->GetAcceptOrder();
    for (const auto& other : transitions) {
      QORCondition* otherCondition = other->GetFrom() == &state ? other->GetCondition() : nullptr;
      QORDialogAgent* agent = otherCondition ? otherCondition->GetAgent() : nullptr;
      // If the first match has order 7 and another agent from this state has order 3, the second
      // replaces it. On equal orders the one found first stays.
      if (!agent || !agent->IsOutputSet() || agent->GetAcceptOrder() >= earliestOrder) continue;
      earliest = other.get();
      earliestOrder = agent->GetAcceptOrder();
    }
    consumed.push_back(earliest->GetCondition()->GetAgent());
    return earliest;
  }
  return nullptr;
}

QORStateCommand::QORStateCommand(const QORString& name, int behavior, int commandMode)
    : QORDialogAgent(name), _behavior(behavior), _commandMode(commandMode), _graph(std::make_unique<Graph>()) {}

QORStateCommand::~QORStateCommand() = default;

void QORStateCommand::BuildGraph() {}

QORDialogState* QORStateCommand::GetInitialState(const QORString& name) {
  // The initial state is created once; on later calls `name` is ignored.
  if (_graph->initial) return _graph->initial;
  _graph->initial = AddDialogState(name);
  return _graph->initial;
}

QORDialogState* QORStateCommand::AddDialogState(const QORString& name) {
  // States are held by pointer, so addresses already handed out stay valid when the vector grows.
  _graph->states.push_back(std::make_unique<QORDialogState>(name));
  return _graph->states.back().get();
}

QORDialogTransition* QORStateCommand::AddTransition(QORDialogState* from, QORDialogState* to, QORCondition* condition,
                                                    QORAction* action) {
  // The transition owns its condition and action and deletes them, so neither may be given to a
  // second transition.
  _graph->transitions.push_back(std::make_unique<QORDialogTransition>(from, to, condition, action));
  return _graph->transitions.back().get();
}

// Conditions and actions made here belong to the command once AddTransition takes them.
QORCondition* QORStateCommand::IsOutputSetCondition(QORDialogAgent* agent) {
  return new OutputSetCondition(agent);
}

QORAction* QORStateCommand::MakeAction(std::function<bool(void*)> method, void* data) {
  return new MethodAction(std::move(method), data);
}

QORCondition* QORStateCommand::MakeCondition(std::function<bool(void*)> method, void* data, bool negate) {
  return new MethodCondition(std::move(method), data, negate);
}
