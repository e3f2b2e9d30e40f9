// The studio's undo and redo steps.
// What each command that changed the model changed, with the selections to restore, and which
// step the saved file matches.
#pragma once

#include "Platform/ProductChanges.h"

#include <cstddef>
#include <string>
#include <vector>

namespace studio {

struct UndoStep {
  /// What the user sees in the Undo and Redo menu entries ("Edit Length").
  std::string label;
  qor::ProductChange change;
  /// The paths selected before and after the command.
  std::vector<std::string> selectionBefore;
  std::vector<std::string> selectionAfter;
};

class UndoHistory {
public:
  /// Adds a step after the current one; the steps that could have been redone are dropped.
  void Record(UndoStep step);
  /// Drops every step; the model as it is now is the saved one.
  void Clear();

  bool CanUndo() const { return _done > 0; }
  bool CanRedo() const { return _done < _steps.size(); }
  /// Labels of the steps Undo and Redo would take back or do again ("" when none).
  std::string UndoLabel() const;
  std::string RedoLabel() const;

  /// Steps back: the step to take back, or null when there is nothing to undo.
  const UndoStep* Undo();
  /// Steps forward again: the step to do again, or null when there is nothing to redo.
  const UndoStep* Redo();

  /// The model as it is now is the one in its file.
  void MarkSaved() { _saved = _done; }
  /// The model no longer matches any state of the history (a file written from elsewhere).
  void ForgetSaved() { _saved = kNoStep; }
  /// True when the model differs from the one in its file.
  bool IsModified() const { return _saved != _done; }

private:
  static constexpr std::size_t kNoStep = static_cast<std::size_t>(-1);
  std::vector<UndoStep> _steps;
  std::size_t _done = 0;  // steps [0, _done) are applied
  std::size_t _saved = 0; // the number of steps applied when the file was written last
};

} // namespace studio
