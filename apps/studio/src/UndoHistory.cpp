// The studio's undo and redo steps.
#include "UndoHistory.h"

namespace studio {

void UndoHistory::Record(UndoStep step) {
  _steps.resize(_done);
  // The saved state was among the steps dropped: no step can come back to it.
  if (_saved > _done) _saved = kNoStep;
  _steps.push_back(std::move(step));
  _done = _steps.size();
}

void UndoHistory::Clear() {
  _steps.clear();
  _done = 0;
  _saved = 0;
}

std::string UndoHistory::UndoLabel() const {
  return CanUndo() ? _steps[_done - 1].label : std::string();
}

std::string UndoHistory::RedoLabel() const {
  return CanRedo() ? _steps[_done].label : std::string();
}

const UndoStep* UndoHistory::Undo() {
  if (!CanUndo()) return nullptr;
  --_done;
  return &_steps[_done];
}

const UndoStep* UndoHistory::Redo() {
  if (!CanRedo()) return nullptr;
  ++_done;
  return &_steps[_done - 1];
}

} // namespace studio
