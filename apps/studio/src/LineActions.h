// The window's work with other states of its product: Compare With... (a model file, a head, a
// branch, a version or a revision beside the product shown) and Merge... (a branch or a version of
// the product merged into the line shown, its conflicts decided in the merge dialog).
#pragma once

#include <QObject>
#include <QString>

#include <memory>
#include <string>
#include <vector>

class QAction;
class QMainWindow;

namespace qor {
struct MergeResolution;
}

namespace studio {

class CompareDialog;
class MergeDialog;
class MessagePresenter;
class StudioController;

class LineActions : public QObject {
  Q_OBJECT

public:
  struct Parts {
    StudioController& controller;
    QMainWindow& window;
    MessagePresenter& presenter;
  };
  /// Everything borrowed; it outlives the actions.
  explicit LineActions(Parts parts, QObject* parent = nullptr);

  QAction* CompareAction() const { return _compare; }
  QAction* MergeAction() const { return _merge; }

  /// Shows the product beside `other`: a model file or URL#ROOT[@NAME|@N] (a relative SQLite path
  /// from the working folder). False, the reason shown, when `other` cannot be read.
  bool CompareWith(const QString& other);
  /// The comparison shown last, null before the first.
  CompareDialog* ShownComparison() const;

  /// Merges the branch or version `source` ("" the main line) of the product into the line shown:
  /// done at once when nothing conflicts; else the merge dialog opens, and choosing a side for each
  /// conflict merges. A refusal is shown with its message.
  void MergeFrom(const QString& source);
  /// The merge dialog open, null when none is.
  MergeDialog* OpenMerge() const;

  /// `free`: nothing runs. Merge needs a line of a repository, Compare a product.
  void Update(bool free);
  void Retranslate();

private:
  void ChooseAndCompare();
  void ChooseAndMerge();
  /// The branches (other than the line shown) and versions of the product shown, as names.
  QStringList OtherPoints() const;
  /// Runs the merge; true when it is done (merged, or refused and said so), false when conflicts
  /// are left to decide.
  bool Merge(const QString& source, const std::vector<qor::MergeResolution>& resolutions);

  Parts _parts;
  QAction* _compare = nullptr;
  QAction* _merge = nullptr;
  CompareDialog* _comparison = nullptr;
  MergeDialog* _mergeDialog = nullptr;
};

} // namespace studio
