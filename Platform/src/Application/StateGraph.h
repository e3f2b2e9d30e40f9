// The graph of a state command: its states, its transitions with their conditions and actions, and
// the choice of the transition to take.
#pragma once

#include "Framework/QORDialog.h"

#include <memory>
#include <vector>

class QORDialogTransition {
public:
  QORDialogTransition(QORDialogState* from, QORDialogState* to, QORCondition* condition, QORAction* action)
      : _from(from), _to(to), _condition(condition), _action(action) {}

  QORDialogState* GetFrom() const { return _from; }
  /// Null: the transition ends the command.
  QORDialogState* GetTo() const { return _to; }
  QORCondition* GetCondition() const { return _condition.get(); }
  QORAction* GetAction() const { return _action.get(); }

private:
  QORDialogState* _from;
  QORDialogState* _to;
  std::unique_ptr<QORCondition> _condition;
  std::unique_ptr<QORAction> _action;
};

struct QORStateCommand::Graph {
  Graph() = default;
  ~Graph();
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  /// The transition to take out of `state` now, and the agents whose outputs it consumes; null
  /// when none holds. Conditions are evaluated afresh, in declaration order.
  QORDialogTransition* Choose(QORDialogState& state, std::vector<QORDialogAgent*>& consumed) const;

  std::vector<std::unique_ptr<QORDialogState>> states;
  QORDialogState* initial = nullptr;
  std::vector<std::unique_ptr<QORDialogTransition>> transitions;
  bool started = false;
};
