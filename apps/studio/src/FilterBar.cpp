// The filter box above the tree and table.
#include "FilterBar.h"

#include "ParameterFilterModel.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace studio {

// Typing, Clear and Escape all take the same path: the editor's text changes, `filter` narrows the
// rows, then `filtered` is emitted. The count follows separately, from the model's own signal, so
// it also stays right when the matches change without any typing.
FilterBar::FilterBar(ParameterFilterModel& rows, std::function<void(const QString&)> filter, QWidget* parent)
    : QWidget(parent), _rows(rows), _filter(std::move(filter)) {
  setObjectName("FilterBar");
  _label = new QLabel(this);
  _editor = new QLineEdit(this);
  _editor->setObjectName("FilterEditor");
  _editor->setClearButtonEnabled(true);
  _editor->installEventFilter(this);
  // The buddy lets the label's mnemonic (the & in its text) move the keyboard to the editor.
  _label->setBuddy(_editor);
  _count = new QLabel(this);
  _count->setObjectName("FilterCount");
  auto* line = new QHBoxLayout(this);
  line->setContentsMargins(4, 2, 4, 2);
  line->addWidget(_label);
  line->addWidget(_editor, 1);
  line->addWidget(_count);
  // Each keystroke filters: the index over the rows makes that cheap at any size.
  connect(_editor, &QLineEdit::textChanged, this, [this](const QString& text) {
    // Filter before emitting: whoever hears `filtered` looks at rows that are already narrowed.
    _filter(text);
    emit filtered();
  });
  connect(&_rows, &ParameterFilterModel::matchesChanged, this, &FilterBar::ShowCount);
  // Comes last because it writes to all three widgets, the count included.
  Retranslate();
}

void FilterBar::Focus() {
  _editor->setFocus(Qt::ShortcutFocusReason);
  // With the old text selected, the next key typed replaces it.
  _editor->selectAll();
}

void FilterBar::Clear() {
  _editor->clear();
}

bool FilterBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == _editor && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
    // With "arm" in the box, the first Escape empties it and the second emits `left`. Both are
    // consumed here and go no further.
    if (_editor->text().isEmpty()) {
      emit left();
    } else {
      _editor->clear();
    }
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

void FilterBar::ShowCount() {
  if (!_rows.IsFiltering()) {
    _count->clear();
    return;
  }
  _count->setText(tr("%1 of %2").arg(_rows.MatchCount()).arg(_rows.Table().rowCount()));
}

void FilterBar::Retranslate() {
  _label->setText(tr("F&ilter:"));
  _editor->setPlaceholderText(tr("Id, title, role, description or value (Ctrl+F)"));
  _editor->setToolTip(tr("Shows the parameters of the whole product whose id, title, role, description or value "
                         "holds every word typed; case and accents are ignored. Escape clears it."));
  ShowCount();
}

} // namespace studio
