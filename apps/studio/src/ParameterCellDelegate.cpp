// The table's cell editor for the value, title and description.
#include "ParameterCellDelegate.h"

#include "FormulaEditor.h"

#include <QLineEdit>
#include <QPersistentModelIndex>
#include <QTimer>

namespace studio {

ParameterCellDelegate::ParameterCellDelegate(InPlaceTest inPlace, PanelOpener openPanel, Committer commit,
                                             QObject* parent)
    : QStyledItemDelegate(parent), _inPlace(std::move(inPlace)), _openPanel(std::move(openPanel)),
      _commit(std::move(commit)) {}

QWidget* ParameterCellDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                             const QModelIndex& index) const {
  if (!_inPlace(index)) {
    // The view asks for an editor from inside its own event: the panel opens once that is over.
    QPersistentModelIndex cell(index);
    QTimer::singleShot(0, this, [this, cell] {
      if (cell.isValid()) _openPanel(cell);
    });
    return nullptr;
  }
  QLineEdit* editor = nullptr;
  if (index.column() == _formulaColumn) {
    auto* formula = new FormulaEditor(parent);
    if (_completions) formula->SetCompletions(_completions(index));
    editor = formula;
  } else {
    editor = new QLineEdit(parent);
  }
  editor->setObjectName("InPlaceEditor");
  editor->setFrame(false);
  return editor;
}

void ParameterCellDelegate::SetFormulaColumn(int column, Completions completions) {
  _formulaColumn = column;
  _completions = std::move(completions);
}

void ParameterCellDelegate::StartAgain(const QModelIndex& cell, const QString& text, int column) {
  _refused = Refused{QPersistentModelIndex(cell), text, column};
}

void ParameterCellDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (!line) return;
  auto* formula = qobject_cast<FormulaEditor*>(editor);
  if (formula && _refused && _refused->cell == index) {
    // What was refused, to be mended where it went wrong.
    const Refused refused = *_refused;
    _refused.reset();
    line->setText(refused.text);
    formula->Underline(refused.column);
    return;
  }
  line->setText(index.data(Qt::EditRole).toString());
  line->selectAll();
}

void ParameterCellDelegate::setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const {
  auto* line = qobject_cast<QLineEdit*>(editor);
  if (!line) return;
  const QString typed = line->text();
  if (typed == index.data(Qt::EditRole).toString()) return;
  // The module runs once the editor has gone: its warnings then show over the table, and the
  // cell the view repaints is the model's.
  QPersistentModelIndex cell(index);
  QTimer::singleShot(0, this, [this, cell, typed] {
    if (cell.isValid()) _commit(cell, typed);
  });
}

} // namespace studio
