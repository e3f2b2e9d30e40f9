// The studio's undo and redo steps.
// Model texts before and after each command that changed the model, with the selection to restore.
#pragma once

#include <string>
#include <vector>

namespace studio {

/// A model as text (Product::ToText) and the paths selected with it.
struct ModelSnapshot {
  std::string modelText;
  std::vector<std::string> selection;
};

struct UndoStep {
  /// What the user sees in the Undo and Redo menu entries ("Edit Length").
  std::string label;
  ModelSnapshot before;
  ModelSnapshot after;
};

class UndoHistory {
public:
  /// Adds a step after the current one; the steps that could have been redone are dropped.
  void Record(UndoStep step);
  void Clear();

  bool CanUndo() const { return _done > 0; }
  bool CanRedo() const { return _done < _steps.size(); }
  /// Labels of the steps Undo and Redo would take back or do again ("" when none).
  std::string UndoLabel() const;
  std::string RedoLabel() const;

  /// Steps back: the snapshot to restore, or null when there is nothing to undo.
  const ModelSnapshot* Undo();
  /// Steps forward again: the snapshot to restore, or null when there is nothing to redo.
  const ModelSnapshot* Redo();

private:
  std::vector<UndoStep> _steps;
  std::size_t _done = 0; // steps [0, _done) are applied
};

} // namespace studio
