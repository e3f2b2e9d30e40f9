// Commands, notifications, dialog agents and the release of agents by their owners.
#include "Framework/QORDialog.h"

#include "Application/AgentStates.h"
#include "Application/EventBoundary.h"
#include "ObjectModel/QORClassDefinition.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

// Holds the basic behaviour of commands and notifications, and ties dialog agents to the dialog
// states that list them. Each state has its own list of agents, and a shared registry maps an
// agent back to those states. Adding and removing an agent update both sides, so that an agent
// going away can be taken out of every state that still points to it.
QOR_DEFINE_CLASS(QORNotification, QORBaseUnknown, QORClassKindImplementation)
QOR_DEFINE_CLASS(QORCommand, QORBaseUnknown, QORClassKindImplementation)
QOR_DEFINE_CLASS(QORDialogAgent, QORCommand, QORClassKindImplementation)

namespace qor::framework {
namespace {

std::unordered_multimap<const QORCommand*, QORDialogState*>& StatesOfAgents() {
  static std::unordered_multimap<const QORCommand*, QORDialogState*> states;
  return states;
}

/// Later acceptances get larger numbers; 0 stands for "not accepted".
unsigned long g_lastAcceptOrder = 0;

} // namespace

void NoteAgentInState(const QORCommand* agent, QORDialogState* state) {
  StatesOfAgents().emplace(agent, state);
}

// Removes only the one pair of agent and state; entries of the same agent for other states stay.
void ForgetAgentInState(const QORCommand* agent, QORDialogState* state) {
  auto [first, last] = StatesOfAgents().equal_range(agent);
  for (auto it = first; it != last; ++it) {
    if (it->second != state) continue;
    StatesOfAgents().erase(it);
    return;
  }
}

void DetachAgentFromStates(const QORCommand* agent) {
  auto [first, last] = StatesOfAgents().equal_range(agent);
  // The states are copied out first, because erasing the agent's entries invalidates the
  // iterators. With the entries gone, the ForgetAgentInState call made by each RemoveDialogAgent
  // finds nothing to do.
  std::vector<QORDialogState*> states;
  for (auto it = first; it != last; ++it)
    states.push_back(it->second);
  StatesOfAgents().erase(agent);
  for (QORDialogState* state : states) {
    // The state's own list is cleaned without touching the registry again.
    for (int position = state->GetAgentCount(); position >= 1; --position) {
      if (static_cast<const QORCommand*>(state->GetAgent(position)) == agent) {
        state->RemoveDialogAgent(state->GetAgent(position));
      }
    }
  }
}

void ForgetState(QORDialogState* state) {
  std::erase_if(StatesOfAgents(), [state](const auto& entry) { return entry.second == state; });
}

} // namespace qor::framework

QORNotification::QORNotification(int) {}
QORNotification::~QORNotification() = default;

QORCommand::QORCommand(const QORString& name, int) : _name(name) {}
QORCommand::~QORCommand() = default;

void QORCommand::SendNotification(QORCommand* target, QORNotification* notification) {
  if (!target || !notification) return;
  target->ReceiveNotification(this, notification);
}

void QORCommand::ReceiveNotification(QORCommand*, QORNotification*) {}

const char* QORCommand::GetResourceFilename(int level) const {
  // Level 0 names the class itself and each derived class passes level - 1 to its base. For a
  // QORDialogAgent, level 0 gives "QORDialogAgent", 1 gives "QORCommand" and 2 gives the empty
  // name that ends the chain.
  return level <= 0 ? "QORCommand" : "";
}

void QORCommand::RequestDelayedDestruction() {
  qor::framework::ReleaseAfterEvent(this);
}

QORDialogAgent::QORDialogAgent(const QORString& name, int, int) : QORCommand(name) {}

QORDialogAgent::~QORDialogAgent() {
  // The states hold plain pointers, which would dangle if the agent went without this.
  qor::framework::DetachAgentFromStates(this);
}

void QORDialogAgent::Accept(QORNotification*, int) {
  _outputSet = true;
  // The counter is shared by all agents, so their orders can be compared: the larger one was
  // accepted later.
  _acceptOrder = ++qor::framework::g_lastAcceptOrder;
}

void QORDialogAgent::InitializeAcquisition() {
  _outputSet = false;
  _acceptOrder = 0;
}

const char* QORDialogAgent::GetResourceFilename(int level) const {
  return level <= 0 ? "QORDialogAgent" : QORCommand::GetResourceFilename(level - 1);
}

void QORCommandDeletion(QORCommand* command) {
  if (!command) return;
  // Release may leave the object alive if others hold references, so the states are made to drop
  // it here and not only in the destructor.
  qor::framework::DetachAgentFromStates(command);
  command->Release();
}

void QORDialogState::AddDialogAgent(QORDialogAgent* agent) {
  // An agent is listed once per state, which keeps the list and the registry in step, one entry
  // each.
  if (!agent || std::find(_agents.begin(), _agents.end(), agent) != _agents.end()) return;
  _agents.push_back(agent);
  qor::framework::NoteAgentInState(agent, this);
}

void QORDialogState::RemoveDialogAgent(QORDialogAgent* agent) {
  const auto it = std::find(_agents.begin(), _agents.end(), agent);
  if (it == _agents.end()) return;
  _agents.erase(it);
  qor::framework::ForgetAgentInState(agent, this);
}
