// The table's editor of a formula.
#include "FormulaEditor.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QCoreApplication>
#include <QInputMethodEvent>
#include <QStringListModel>
#include <QTextCharFormat>

namespace studio {

namespace {

/// A character of an id or a unit symbol as a formula writes it ("Arm.1", "N.m", "kg/m3" end at the
/// slash: what follows is the next word).
bool IsWordCharacter(QChar character) {
  return character.isLetterOrNumber() || character == u'_' || character == u'.';
}

} // namespace

FormulaEditor::FormulaEditor(QWidget* parent) : QLineEdit(parent) {
  _words = new QStringListModel(this);
  _completer = new QCompleter(_words, this);
  _completer->setObjectName("FormulaCompleter");
  _completer->setCaseSensitivity(Qt::CaseSensitive);
  _completer->setModelSorting(QCompleter::CaseSensitivelySortedModel);
  _completer->setCompletionMode(QCompleter::PopupCompletion);
  _completer->setWidget(this);
  connect(_completer, QOverload<const QString&>::of(&QCompleter::activated), this, &FormulaEditor::InsertCompletion);
  connect(this, &QLineEdit::textEdited, this, [this] {
    // What was refused is no longer what the editor holds.
    if (_underlined.length > 0) {
      _underlined = Range{};
      ShowFormat();
    }
    OfferCompletions();
  });
}

void FormulaEditor::SetCompletions(const QStringList& words) {
  _words->setStringList(words);
}

FormulaEditor::Range FormulaEditor::WordBeforeCursor() const {
  const QString shown = text();
  const int end = cursorPosition();
  int start = end;
  while (start > 0 && IsWordCharacter(shown[start - 1]))
    --start;
  return Range{start, end - start};
}

void FormulaEditor::OfferCompletions() {
  const Range word = WordBeforeCursor();
  const QString prefix = text().mid(word.start, word.length);
  // A number is no name: "12" offers nothing, "12 m" offers the units of m.
  if (prefix.isEmpty() || prefix.front().isDigit()) {
    _completer->popup()->hide();
    return;
  }
  _completer->setCompletionPrefix(prefix);
  if (_completer->completionCount() == 0 ||
      (_completer->completionCount() == 1 && _completer->currentCompletion() == prefix)) {
    _completer->popup()->hide();
    return;
  }
  _completer->complete();
}

void FormulaEditor::InsertCompletion(const QString& word) {
  const Range typed = WordBeforeCursor();
  QString shown = text();
  shown.replace(typed.start, typed.length, word);
  setText(shown);
  setCursorPosition(typed.start + static_cast<int>(word.size()));
}

void FormulaEditor::Underline(int column) {
  const QString shown = text();
  if (column <= 0) {
    _underlined = Range{0, static_cast<int>(shown.size())};
  } else {
    // Messages count characters, QString counts UTF-16 units: walk the characters to the column.
    int start = 0;
    for (int character = 1; character < column && start < shown.size(); ++character)
      start += shown[start].isHighSurrogate() ? 2 : 1;
    int end = start;
    while (end < shown.size() && IsWordCharacter(shown[end]))
      ++end;
    if (end == start && start < shown.size()) end = start + 1;
    // A fault at the end of the formula (a bracket never closed) marks its last character.
    if (start >= shown.size() && !shown.isEmpty()) {
      start = static_cast<int>(shown.size()) - 1;
      end = static_cast<int>(shown.size());
    }
    _underlined = Range{start, end - start};
  }
  ShowFormat();
}

void FormulaEditor::ShowFormat() {
  // A line editor shows formats given as input method attributes, relative to the cursor.
  QList<QInputMethodEvent::Attribute> attributes;
  if (_underlined.length > 0) {
    QTextCharFormat format;
    format.setUnderlineStyle(QTextCharFormat::WaveUnderline);
    format.setUnderlineColor(Qt::red);
    attributes << QInputMethodEvent::Attribute(QInputMethodEvent::TextFormat, _underlined.start - cursorPosition(),
                                               _underlined.length, format);
  }
  QInputMethodEvent event(QString(), attributes);
  QCoreApplication::sendEvent(this, &event);
}

} // namespace studio
