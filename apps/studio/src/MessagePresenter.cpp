// How the studio shows warnings, message boxes and questions.
#include "MessagePresenter.h"

#include <QFileDialog>
#include <QMessageBox>

namespace studio {

namespace {

QMessageBox::Icon ToQtIcon(MessageIcon icon) {
  switch (icon) {
  case MessageIcon::None:
    return QMessageBox::NoIcon;
  case MessageIcon::Information:
    return QMessageBox::Information;
  case MessageIcon::Question:
    return QMessageBox::Question;
  case MessageIcon::Warning:
    return QMessageBox::Warning;
  case MessageIcon::Error:
    return QMessageBox::Critical;
  }
  return QMessageBox::NoIcon;
}

} // namespace

void DialogPresenter::ShowWarning(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::warning(parent, title, text);
}

void DialogPresenter::ShowMessage(QWidget* parent, MessageIcon icon, const QString& title, const QString& text) {
  QMessageBox box(ToQtIcon(icon), title, text, QMessageBox::Ok, parent);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

SaveAnswer DialogPresenter::AskToSave(QWidget* parent, const QString& title, const QString& question) {
  QMessageBox::StandardButton answer = QMessageBox::question(
      parent, title, question, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  if (answer == QMessageBox::Save) return SaveAnswer::Save;
  if (answer == QMessageBox::Discard) return SaveAnswer::Discard;
  return SaveAnswer::Cancel;
}

QString DialogPresenter::AskForSaveFile(QWidget* parent, const QString& title, const QString& proposed,
                                        const QString& filter) {
  return QFileDialog::getSaveFileName(parent, title, proposed, filter);
}

void RecordingPresenter::Keep(Shown shown) {
  _shown.push_back(shown);
  if (_listener) _listener(_shown.back());
}

void RecordingPresenter::ShowWarning(QWidget*, const QString& title, const QString& text) {
  Keep(Shown{true, MessageIcon::Warning, title, text});
}

void RecordingPresenter::ShowMessage(QWidget*, MessageIcon icon, const QString& title, const QString& text) {
  Keep(Shown{false, icon, title, text});
}

SaveAnswer RecordingPresenter::AskToSave(QWidget*, const QString&, const QString&) {
  ++_questions;
  return _answer;
}

QString RecordingPresenter::AskForSaveFile(QWidget*, const QString&, const QString&, const QString&) {
  ++_fileQuestions;
  return _saveFile;
}

} // namespace studio
