// A session recorded as a journal.
#include "JournalRecording.h"

#include "MessagePresenter.h"

#include <QAction>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

namespace studio {

// Ties the two record actions and a status bar label to the controller, which does the recording
// itself. The plain action is a switch that starts or stops, while the one with checks can only
// start. Both ask for a file and go through Start, which reports a refusal in a dialog. Update
// brings actions and label in line with the controller's state, so it has to be called when that
// state changes, and Retranslate has to be called once before the actions have any text.
JournalRecording::JournalRecording(StudioController& controller, MessagePresenter& presenter, QMainWindow& window,
                                   QObject* parent)
    : QObject(parent), _controller(controller), _presenter(presenter), _window(window) {
  _record = new QAction(&window);
  _record->setObjectName("actionRecord");
  _record->setCheckable(true);
  // triggered is not emitted by setChecked, unlike toggled, so the setChecked calls below do not
  // run Toggle again.
  connect(_record, &QAction::triggered, this, &JournalRecording::Toggle);
  _recordChecks = new QAction(&window);
  _recordChecks->setObjectName("actionRecordWithChecks");
  connect(_recordChecks, &QAction::triggered, this, &JournalRecording::ChooseAndStartWithChecks);
  _label = new QLabel(&window);
  window.statusBar()->addPermanentWidget(_label);
}

QString JournalRecording::FileFilter() {
  return tr("Zundrel journals (*.zjl);;All files (*)");
}

QList<QAction*> JournalRecording::Actions() const {
  return {_record, _recordChecks};
}

bool JournalRecording::Start(const QString& journal, RecordedChecks checks) {
  QString error;
  if (_controller.StartRecording(journal, error, checks)) return true;
  _presenter.ShowMessage(&_window, MessageIcon::Error, tr("Cannot record the journal"), error);
  // The click has already checked the action, so a refused start has to uncheck it.
  _record->setChecked(false);
  return false;
}

void JournalRecording::Stop() {
  _controller.StopRecording();
}

void JournalRecording::Toggle(bool on) {
  if (!on) {
    Stop();
    return;
  }
  QString file = QFileDialog::getSaveFileName(&_window, tr("Record Journal"), QString(), FileFilter());
  // Cancelling the dialog gives an empty name, and the check mark set by the click is taken back.
  if (file.isEmpty() || !Start(file)) _record->setChecked(false);
}

void JournalRecording::ChooseAndStartWithChecks() {
  QString file = QFileDialog::getSaveFileName(&_window, tr("Record Journal with Checks"), QString(), FileFilter());
  if (!file.isEmpty()) Start(file, RecordedChecks::AfterEachChange);
}

void JournalRecording::Update(bool free) {
  const bool recording = _controller.IsRecording();
  // Stays enabled during a recording, since unchecking this action is how the user stops it.
  _record->setEnabled(free);
  // Taken from the controller, so a recording started with checks also shows here and can be
  // stopped here.
  _record->setChecked(recording);
  _recordChecks->setEnabled(free && !recording);
  _label->setText(
      recording ? tr("Recording %1")
                      .arg(QFileInfo(QString::fromStdString(_controller.Recorder().GetFile().string())).fileName())
                : QString());
}

void JournalRecording::Retranslate() {
  _record->setText(tr("&Record Journal..."));
  _recordChecks->setText(tr("Record Journal with &Checks..."));
  _recordChecks->setToolTip(
      tr("Records the session as a journal that also checks, after each change, what every changed field holds: "
         "replayed, it fails when the module behaves otherwise."));
}

} // namespace studio
