// The studio's undo and redo steps.
#include "UndoHistory.h"

namespace studio {

void UndoHistory::Record(UndoStep step) {
  _steps.resize(_done);
  _steps.push_back(std::move(step));
  _done = _steps.size();
}

void UndoHistory::Clear() {
  _steps.clear();
  _done = 0;
}

std::string UndoHistory::UndoLabel() const {
  return CanUndo() ? _steps[_done - 1].label : std::string();
}

std::string UndoHistory::RedoLabel() const {
  return CanRedo() ? _steps[_done].label : std::string();
}

const ModelSnapshot* UndoHistory::Undo() {
  if (!CanUndo()) return nullptr;
  --_done;
  return &_steps[_done].before;
}

const ModelSnapshot* UndoHistory::Redo() {
  if (!CanRedo()) return nullptr;
  ++_done;
  return &_steps[_done - 1].after;
}

} // namespace studio
