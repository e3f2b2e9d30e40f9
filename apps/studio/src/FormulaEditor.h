// The table's editor of a formula: a line editor that offers to complete the word being typed (the
// ids of the parameter's object, the language's words, the unit symbols) and underlines where a
// refused formula goes wrong.
#pragma once

#include <QLineEdit>
#include <QStringList>

class QCompleter;
class QStringListModel;

namespace studio {

class FormulaEditor : public QLineEdit {
  Q_OBJECT

public:
  explicit FormulaEditor(QWidget* parent = nullptr);

  /// The words offered as the user types one (sorted).
  void SetCompletions(const QStringList& words);
  QCompleter* Completer() const { return _completer; }

  /// Underlines the part of the text where a refusal goes wrong: from `column` (the character from
  /// 1, as messages count it) to the end of the word there, or the whole text for 0 (the formula as
  /// a whole, a cycle). The mark goes as soon as the user edits the text.
  void Underline(int column);
  /// What is underlined: the first character (from 0, as QString counts) and how many; a length of
  /// 0 when nothing is.
  struct Range {
    int start = 0;
    int length = 0;
  };
  Range Underlined() const { return _underlined; }

private:
  /// The word that ends at the cursor, and where it starts.
  Range WordBeforeCursor() const;
  void OfferCompletions();
  void InsertCompletion(const QString& word);
  void ShowFormat();

  QStringListModel* _words = nullptr;
  QCompleter* _completer = nullptr;
  Range _underlined;
};

} // namespace studio
