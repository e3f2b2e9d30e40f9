// The conflicts of a merge, decided field by field: each with the ancestor's, our and their values
// and who changed each side when, and a choice of the side to take; the merge goes on once every
// conflict has one.
#pragma once

#include "Platform/ProductMerge.h"

#include <QDialog>

#include <vector>

class QComboBox;
class QPushButton;
class QTableWidget;

namespace studio {

class MergeDialog : public QDialog {
  Q_OBJECT

public:
  enum Column { PathColumn, FieldColumn, AncestorColumn, OursColumn, TheirsColumn, TakeColumn, ColumnCount };

  /// `into` and `from` name the two sides as the window says them (the line shown, the source).
  MergeDialog(std::vector<qor::MergeConflict> conflicts, const QString& into, const QString& from,
              QWidget* parent = nullptr);

  QTableWidget& Conflicts() const { return *_table; }
  /// The choice of the conflict at `row`: none (the dialog's start), ours or theirs.
  QComboBox& Choice(int row) const;
  QPushButton& MergeButton() const { return *_merge; }
  /// One resolution a conflict: its path and field, the side chosen. Whole only when every conflict
  /// has a side.
  std::vector<qor::MergeResolution> Resolutions() const;

private:
  void UpdateMerge();

  std::vector<qor::MergeConflict> _conflicts;
  QTableWidget* _table = nullptr;
  std::vector<QComboBox*> _choices;
  QPushButton* _merge = nullptr;
};

} // namespace studio
