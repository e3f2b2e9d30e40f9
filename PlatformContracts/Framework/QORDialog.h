// The dialog engine: commands, notifications, dialog agents and state commands.
#pragma once

#include "Framework/QORBaseUnknown.h"

#include <functional>
#include <type_traits>

/// A message sent from a command to another.
class QOR_PLATFORM_API QORNotification : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORNotification)

  explicit QORNotification(int reserved = 0);

protected:
  ~QORNotification() override;
};

/// A command: a node of the command tree, which knows its father and can notify other commands.
class QOR_PLATFORM_API QORCommand : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORCommand)

  explicit QORCommand(const QORString& name = QORString(), int mode = 0);

  const char* GetName() const { return _name.CastToCharPtr(); }
  /// The command that started this one (borrowed), or null.
  QORCommand* GetFather() const { return _father; }
  void SetFather(QORCommand* father) { _father = father; }

  /// Delivers `notification` to `target` (its ReceiveNotification), with this command as sender.
  /// A null target or notification does nothing.
  void SendNotification(QORCommand* target, QORNotification* notification);
  /// Called when another command notifies this one. The default does nothing.
  virtual void ReceiveNotification(QORCommand* sender, QORNotification* notification);

  /// The resource name of this class for `level` 0 or less; a class with no resource answers "".
  virtual const char* GetResourceFilename(int level) const;

  /// Releases the creator's reference once the event being handled is over (at once when no event
  /// is being handled). The object is hidden and detached from its parent right away.
  virtual void RequestDelayedDestruction();

protected:
  ~QORCommand() override;

private:
  QORString _name;
  QORCommand* _father = nullptr;
};

/// An agent of a dialog state: accepting it sets its output, which an output-set condition tests.
class QOR_PLATFORM_API QORDialogAgent : public QORCommand {
  QOR_DECLARE_CLASS(QORDialogAgent)

  explicit QORDialogAgent(const QORString& name, int behavior = 0, int commandMode = 3);

  /// Sets the output. The engine remembers the order in which agents were accepted.
  void Accept(QORNotification* notification = nullptr, int reserved = 0);
  bool IsOutputSet() const { return _outputSet; }
  /// Clears the output (the engine does this once the agent's transition has been taken).
  void InitializeAcquisition();
  /// Order of the last acceptance (larger is later); 0 when the output is not set.
  unsigned long GetAcceptOrder() const { return _acceptOrder; }

  const char* GetResourceFilename(int level) const override;

protected:
  ~QORDialogAgent() override;

private:
  bool _outputSet = false;
  unsigned long _acceptOrder = 0;
};

/// Releases an agent or command that its owner created (the owner's reference).
QOR_PLATFORM_API void QORCommandDeletion(QORCommand* command);

class QORDialogState;
class QORDialogTransition;

/// A condition of a transition (owned by the state command).
class QOR_PLATFORM_API QORCondition {
public:
  virtual ~QORCondition() = default;
  /// Evaluated afresh each time the engine tests the transition.
  virtual bool Evaluate() = 0;
  /// The agent whose output this condition tests, or null for a method condition.
  virtual QORDialogAgent* GetAgent() const { return nullptr; }
};

/// An action of a transition (owned by the state command). Its result only tells whether it did
/// anything; the transition is taken either way.
class QOR_PLATFORM_API QORAction {
public:
  virtual ~QORAction() = default;
  virtual bool Run() = 0;
};

/// A state of a state command; it knows its agents (not owned).
class QOR_PLATFORM_API QORDialogState {
public:
  explicit QORDialogState(const QORString& name) : _name(name) {}
  const char* GetName() const { return _name.CastToCharPtr(); }
  void AddDialogAgent(QORDialogAgent* agent);
  int GetAgentCount() const { return static_cast<int>(_agents.size()); }
  QORDialogAgent* GetAgent(int position) const { return _agents[static_cast<std::size_t>(position - 1)]; }
  void RemoveDialogAgent(QORDialogAgent* agent);

private:
  QORString _name;
  std::vector<QORDialogAgent*> _agents;
};

/// A command driven by a graph of states and transitions. The engine (the platform's command
/// host) calls BuildGraph once when the command starts, enters the initial state and, after every
/// event, tests the current state's transitions:
/// - conditions are evaluated afresh, in declaration order; a transition without condition is
///   taken at once when its state has no agents;
/// - when several output-set transitions hold, the one whose agent was accepted first is taken;
/// - an agent's output accepted before its state is entered is kept until that state is entered;
/// - a transition to no state ends the command;
/// - out of a state with agents, a transition without condition waits until one of them is accepted;
/// - the outputs an agent transition tested are cleared when it is taken, before its action runs;
/// - a graph that takes 10000 transitions in one run without waiting is stopped and reported.
class QOR_PLATFORM_API QORStateCommand : public QORDialogAgent {
  QOR_DECLARE_CLASS(QORStateCommand)

  QORStateCommand(const QORString& name, int behavior = 0, int commandMode = 0);

  virtual void BuildGraph();

  /// The initial state, created by the first call and named by it.
  QORDialogState* GetInitialState(const QORString& name);
  QORDialogState* AddDialogState(const QORString& name);
  /// A transition from `from` to `to` (null: the end of the command). The command takes over the
  /// condition and the action.
  QORDialogTransition* AddTransition(QORDialogState* from, QORDialogState* to, QORCondition* condition = nullptr,
                                     QORAction* action = nullptr);

  /// The undo and redo methods are accepted and never called; they take no part in deducing C, so
  /// null may be passed for them.
  template <class C>
  QORAction* Action(bool (C::*method)(void*), std::type_identity_t<bool (C::*)(void*)> undo = nullptr,
                    std::type_identity_t<bool (C::*)(void*)> redo = nullptr, void* data = nullptr) {
    (void)undo;
    (void)redo;
    C* self = static_cast<C*>(this);
    return MakeAction([self, method](void* d) { return (self->*method)(d); }, data);
  }
  template <class C> QORCondition* Condition(bool (C::*method)(void*), void* data = nullptr) {
    C* self = static_cast<C*>(this);
    return MakeCondition([self, method](void* d) { return (self->*method)(d); }, data, false);
  }
  template <class C> QORCondition* NotCondition(bool (C::*method)(void*), void* data = nullptr) {
    C* self = static_cast<C*>(this);
    return MakeCondition([self, method](void* d) { return (self->*method)(d); }, data, true);
  }
  QORCondition* IsOutputSetCondition(QORDialogAgent* agent);

  /// For the engine: the graph as built.
  QORDialogState* GetCurrentState() const { return _current; }
  int GetBehavior() const { return _behavior; }
  int GetCommandMode() const { return _commandMode; }

protected:
  ~QORStateCommand() override;

  QORAction* MakeAction(std::function<bool(void*)> method, void* data);
  QORCondition* MakeCondition(std::function<bool(void*)> method, void* data, bool negate);

private:
  friend class QORDialogEngine;
  struct Graph;
  int _behavior;
  int _commandMode;
  QORDialogState* _current = nullptr;
  std::unique_ptr<Graph> _graph;
};
