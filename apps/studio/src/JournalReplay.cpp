// A journal replayed in the window.
#include "JournalReplay.h"

#include "JournalRecording.h"
#include "QtUiView.h"
#include "StudioController.h"
#include "ThemeIcon.h"

#include <QAction>
#include <QDockWidget>
#include <QFileDialog>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTimer>

namespace studio {

namespace {

// Runs a journal through a JournalPlayer, either line by line from a timer or one line for each
// Next Step, and lists in a pane what each line caused. Start checks the journal before it touches
// the view, then gives the view a presenter that writes messages to the pane instead of showing
// them. Both ways of running go through RunStep, which calls Finish once the player is at its end.
// Finish puts the window's own presenter back and sends out the exit status. A replay is under way
// exactly as long as _player is set.
QString ToQt(const std::string& text) {
  return QString::fromStdString(text);
}

} // namespace

JournalReplay::JournalReplay(Parts parts, QObject* parent) : QObject(parent), _parts(std::move(parts)) {
  QMainWindow& window = _parts.window;
  auto make = [&window](const char* name, const char* icon = nullptr) {
    auto* action = new QAction(icon ? ThemeIcon(icon) : QIcon(), QString(), &window);
    action->setObjectName(name);
    return action;
  };
  _replay = make("actionReplay", "media-playback-start");
  // An interval of 0 makes the timer fire whenever the event loop is idle, so the window still
  // repaints and Stop Replay can be clicked.
  connect(_replay, &QAction::triggered, this, [this] { ChooseAndStart(0); });
  _replaySteps = make("actionReplayStepByStep");
  connect(_replaySteps, &QAction::triggered, this, [this] { ChooseAndStart(StepByStep); });
  _nextStep = make("actionNextStep", "media-skip-forward");
  _nextStep->setShortcut(QKeySequence(Qt::Key_F10));
  // Reached from the journal's panel too, which has the keyboard while it is open.
  _nextStep->setShortcutContext(Qt::ApplicationShortcut);
  connect(_nextStep, &QAction::triggered, this, &JournalReplay::NextStep);
  _stop = make("actionStopReplay", "media-playback-stop");
  connect(_stop, &QAction::triggered, this, &JournalReplay::Finish);

  _timer = new QTimer(this);
  connect(_timer, &QTimer::timeout, this, &JournalReplay::RunStep);

  _pane = new QPlainTextEdit(&window);
  _pane->setObjectName("JournalPane");
  _pane->setReadOnly(true);
  _dock = new QDockWidget(&window);
  _dock->setObjectName("JournalDock");
  _dock->setWidget(_pane);
  window.addDockWidget(Qt::BottomDockWidgetArea, _dock);
  _dock->hide();
}

JournalReplay::~JournalReplay() {
  // The timer is a child object, deleted by QObject only after this class's own members are gone.
  _timer->stop();
}

QList<QAction*> JournalReplay::Actions() const {
  return {_replay, _replaySteps, _nextStep, _stop};
}

void JournalReplay::Update(bool free) {
  const bool may = free && !_parts.controller.IsRecording();
  _replay->setEnabled(may);
  _replaySteps->setEnabled(may);
  _stop->setEnabled(IsReplaying());
  // A running timer means the lines follow by themselves; only a step by step replay leaves it
  // stopped.
  _nextStep->setEnabled(IsReplaying() && !_timer->isActive());
}

void JournalReplay::Retranslate() {
  _replay->setText(tr("Re&play Journal..."));
  _replaySteps->setText(tr("Replay Journal Step by St&ep..."));
  _nextStep->setText(tr("&Next Step"));
  _stop->setText(tr("S&top Replay"));
  _dock->setWindowTitle(tr("Journal"));
}

void JournalReplay::ChooseAndStart(int interval) {
  QString file =
      QFileDialog::getOpenFileName(&_parts.window, tr("Replay Journal"), QString(), JournalRecording::FileFilter());
  if (!file.isEmpty()) Start(file, interval);
}

bool JournalReplay::Start(const QString& journal, int interval, zundrel::Transcript* transcript) {
  // The order matters: the user is not asked about unsaved changes when a replay is already
  // running.
  if (IsReplaying() || !_parts.mayDiscardChanges()) return false;
  auto player = std::make_unique<JournalPlayer>(_parts.controller, journal.toStdString());
  player->SetTranscript(transcript);
  std::string error;
  // Loading comes before any change to the view or to _player, so a failure here has nothing to
  // undo.
  if (!player->Load(error)) {
    // A journal that cannot be read runs nothing, as with `zundrel replay`.
    _lastStatus = 2;
    _parts.presenter.ShowMessage(&_parts.window, MessageIcon::Error, tr("Cannot replay the journal"), ToQt(error));
    return false;
  }
  _player = std::move(player);
  _transcript = transcript;
  _presenter = std::make_unique<RecordingPresenter>();
  _presenter->SetListener([this](const RecordingPresenter::Shown& shown) {
    Append(shown.warning ? tr("    warning: %1").arg(shown.text)
                         : tr("    message: %1: %2").arg(shown.title, shown.text));
  });
  // Set before the first line runs, so that a message caused by that line already goes to the pane
  // and does not wait for an answer.
  _parts.view.SetPresenter(_presenter.get());
  _parts.view.SetJournalDriven(true);
  _pane->clear();
  Append(tr("Replaying %1").arg(journal));
  _dock->show();
  if (interval == StepByStep) {
    ShowNextLine();
  } else {
    _timer->start(interval);
  }
  emit stateChanged();
  return true;
}

void JournalReplay::NextStep() {
  // While the timer runs, an extra step would mix with the timed ones.
  if (!_player || _timer->isActive()) return;
  RunStep();
  // RunStep may have finished the replay and reset _player, which ShowNextLine would then
  // dereference.
  if (_player) ShowNextLine();
}

void JournalReplay::ShowNextLine() {
  if (_player->AtEnd()) {
    _parts.window.statusBar()->showMessage(tr("Replay: the journal is at its end; Next Step finishes it."));
    return;
  }
  const zundrel::JournalCommand& next = _player->Next();
  const QString line = tr("Next, line %1: %2").arg(next.line).arg(ToQt(next.text));
  Append(QStringLiteral("\u25b6 ") + line);
  _parts.window.statusBar()->showMessage(line);
}

void JournalReplay::RunStep() {
  if (!_player) return;
  // The end is noticed one call late: with three lines, the first three calls run them and the
  // fourth finishes. The report of the last line is thus in the pane before the summary.
  if (_player->AtEnd()) {
    Finish();
    return;
  }
  JournalStep step = _player->Step();
  Append(QStringLiteral("%1: %2").arg(step.lineNumber).arg(ToQt(step.line)));
  for (const std::string& line : step.report)
    Append(QStringLiteral("    ") + ToQt(line));
  _parts.showSelection();
}

void JournalReplay::Finish() {
  if (!_player) return;
  _timer->stop();
  QString summary;
  // Asked before AtEnd, because a stopped journal is at its end too and would otherwise be summed
  // up as done.
  if (_player->IsStopped()) {
    summary = tr("Replay stopped: the journal cannot go on.");
  } else if (!_player->AtEnd()) {
    summary = tr("Replay interrupted.");
  } else {
    summary = tr("Replay done; failed expectations: %1.").arg(_player->FailedExpectations());
  }
  // Runs while the view still has the recording presenter, so messages shown during the ending
  // also land in the pane. A transcript asks for the session to be closed as the runner does;
  // without one the product stays in the window.
  _player->Finish(_transcript ? JournalPlayer::Ending::CloseSession : JournalPlayer::Ending::KeepProduct);
  // What closing the session left alive fails the journal too.
  _lastStatus = _player->ExitStatus();
  // From here IsReplaying is false, which is what the slots of both signals below see.
  _player.reset();
  _transcript = nullptr;
  _parts.view.SetJournalDriven(false);
  // The view must let go of the recording presenter before the reset on the next line destroys it.
  _parts.view.SetPresenter(&_parts.presenter);
  _presenter.reset();
  Append(summary);
  _parts.window.statusBar()->showMessage(summary);
  emit stateChanged();
  emit finished(_lastStatus);
}

void JournalReplay::Append(const QString& text) {
  _pane->appendPlainText(text);
}

} // namespace studio
