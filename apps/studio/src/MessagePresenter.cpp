// How the studio shows warnings, message boxes and questions.
#include "MessagePresenter.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace studio {

namespace {

// Two ways to put messages and questions to the user behind one interface. DialogPresenter opens
// modal Qt dialogs and blocks until they are closed, then maps the outcome to the studio's own
// types. RecordingPresenter opens nothing: warnings and messages go through Keep into a list and
// on to an optional listener, while questions return at once with answers that have to be set
// beforehand, leaving behind counts or the arguments they were asked with.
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
  // Reached only by a value outside the enumerators; the switch has no default, so compilers can
  // warn when a new icon is not handled.
  return QMessageBox::NoIcon;
}

} // namespace

void DialogPresenter::ShowWarning(QWidget* parent, const QString& title, const QString& text) {
  QMessageBox::warning(parent, title, text);
}

void DialogPresenter::ShowMessage(QWidget* parent, MessageIcon icon, const QString& title, const QString& text) {
  QMessageBox box(ToQtIcon(icon), title, text, QMessageBox::Ok, parent);
  // Qt would otherwise guess the format, and text that looks like HTML would be rendered instead
  // of shown as written.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

SaveAnswer DialogPresenter::AskToSave(QWidget* parent, const QString& title, const QString& question) {
  QMessageBox::StandardButton answer = QMessageBox::question(
      parent, title, question, QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Save);
  if (answer == QMessageBox::Save) return SaveAnswer::Save;
  if (answer == QMessageBox::Discard) return SaveAnswer::Discard;
  // Closing the box or pressing Escape also ends here, since Qt treats both as the Cancel button.
  return SaveAnswer::Cancel;
}

QString DialogPresenter::AskForSaveFile(QWidget* parent, const QString& title, const QString& proposed,
                                        const QString& filter) {
  // Gives a null string on cancel, which isEmpty() reports as empty.
  return QFileDialog::getSaveFileName(parent, title, proposed, filter);
}

bool DialogPresenter::ConfirmChanges(QWidget* parent, const QString& title, const QStringList& columns,
                                     const std::vector<QStringList>& rows, const QString& accept, AcceptButton button) {
  // Lives on the stack and owns the widgets below through their parent, so all of them go when the
  // method returns.
  QDialog dialog(parent);
  dialog.setObjectName("ConfirmChanges");
  dialog.setWindowTitle(title);
  auto* layout = new QVBoxLayout(&dialog);
  auto* table = new QTableWidget(static_cast<int>(rows.size()), static_cast<int>(columns.size()), &dialog);
  table->setHorizontalHeaderLabels(columns);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->verticalHeader()->setVisible(false);
  table->horizontalHeader()->setStretchLastSection(true);
  for (std::size_t row = 0; row < rows.size(); ++row) {
    // Rows may differ in length from the header: with 3 columns, a row of 5 texts shows its first
    // 3, and a row of 2 leaves the last cell empty.
    for (int column = 0; column < rows[row].size() && column < columns.size(); ++column)
      table->setItem(static_cast<int>(row), column, new QTableWidgetItem(rows[row][column]));
  }
  table->resizeColumnsToContents();
  layout->addWidget(table);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
  buttons->button(QDialogButtonBox::Ok)->setText(accept);
  buttons->button(QDialogButtonBox::Ok)->setEnabled(button == AcceptButton::Enabled);
  // Enter then cancels, as the accept button cannot be pressed.
  if (button == AcceptButton::Disabled) buttons->button(QDialogButtonBox::Cancel)->setDefault(true);
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
  layout->addWidget(buttons);
  dialog.resize(760, 420);
  return dialog.exec() == QDialog::Accepted;
}

bool RecordingPresenter::ConfirmChanges(QWidget*, const QString&, const QStringList&,
                                        const std::vector<QStringList>& rows, const QString& accept,
                                        AcceptButton button) {
  _confirmedRows = rows;
  _confirmedAccept = accept;
  _confirmedButton = button;
  // A preset yes still answers false when the button is disabled, matching the real dialog, where
  // only cancelling is left.
  return _confirm && button == AcceptButton::Enabled;
}

void RecordingPresenter::Keep(Shown shown) {
  _shown.push_back(shown);
  // The listener gets a reference into _shown, valid only until the list next grows or is cleared;
  // it must copy what it wants to keep.
  if (_listener) _listener(_shown.back());
}

void RecordingPresenter::ShowWarning(QWidget*, const QString& title, const QString& text) {
  // The flag tells this record from a ShowMessage that uses the warning icon.
  Keep(Shown{true, MessageIcon::Warning, title, text});
}

void RecordingPresenter::ShowMessage(QWidget*, MessageIcon icon, const QString& title, const QString& text) {
  Keep(Shown{false, icon, title, text});
}

SaveAnswer RecordingPresenter::AskToSave(QWidget*, const QString&, const QString&) {
  ++_questions;
  return _answer;
}

QString RecordingPresenter::AskForSaveFile(QWidget*, const QString&, const QString& proposed, const QString&) {
  ++_fileQuestions;
  _proposedFile = proposed;
  return _saveFile;
}

} // namespace studio
