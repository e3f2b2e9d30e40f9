// The table's cell editor for the value, formula, title and description: a line editor that starts
// from the cell's text, and hands what was typed to the window (which runs it through the module,
// or sets the formula) instead of writing it into the model. A formula's editor completes the
// words it may hold and, started again after a refusal, underlines where it went wrong.
#pragma once

#include <QPersistentModelIndex>
#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>
#include <optional>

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

  /// What the formula's editor of a cell completes.
  using Completions = std::function<QStringList(const QModelIndex&)>;
  /// The column of the model whose cells hold formulas, and what their editor completes.
  void SetFormulaColumn(int column, Completions completions);
  /// The next editor opened on `cell` starts from `text` with the refusal's `column` underlined
  /// (see FormulaEditor::Underline) instead of the cell's own text.
  void StartAgain(const QModelIndex& cell, const QString& text, int column);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  /// Writes nothing into the model: the text goes to the committer, after the editor closed.
  void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
  struct Refused {
    QPersistentModelIndex cell;
    QString text;
    int column = 0;
  };
  int _formulaColumn = -1;
  Completions _completions;
  mutable std::optional<Refused> _refused;
  InPlaceTest _inPlace;
  PanelOpener _openPanel;
  Committer _commit;
};

} // namespace studio
