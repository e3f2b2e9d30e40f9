// The table's cell editor for the value, title and description: a line editor that starts from
// the cell's text, and hands what was typed to the window (which runs it through the module)
// instead of writing it into the model.
#pragma once

#include <QStyledItemDelegate>

#include <functional>

namespace studio {

class ParameterCellDelegate : public QStyledItemDelegate {
  Q_OBJECT

public:
  /// Whether the cell is edited in the table (else its panel opens instead).
  using InPlaceTest = std::function<bool(const QModelIndex&)>;
  /// Called when the table's editor could not open for the cell: the panel opens.
  using PanelOpener = std::function<void(const QModelIndex&)>;
  /// Called once the editor has closed, with the text typed (only when it differs from the
  /// cell's own).
  using Committer = std::function<void(const QModelIndex&, const QString&)>;

  ParameterCellDelegate(InPlaceTest inPlace, PanelOpener openPanel, Committer commit, QObject* parent = nullptr);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  /// Writes nothing into the model: the text goes to the committer, after the editor closed.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
  InPlaceTest _inPlace;
  PanelOpener _openPanel;
  Committer _commit;
};

} // namespace studio
