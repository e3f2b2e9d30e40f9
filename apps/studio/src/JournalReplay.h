// A journal replayed in the window: File > Replay Journal, Replay Journal Step by Step, Next Step
// and Stop Replay, and the Journal pane that lists what each line caused. The journal library's
// executor runs the lines (JournalPlayer); its panels are the journal's to answer, and its warnings
// and message boxes never wait: they go to the pane.
#pragma once

#include "JournalPlayer.h"
#include "MessagePresenter.h"

#include "Journal/Transcript.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QDockWidget;
class QMainWindow;
class QPlainTextEdit;
class QTimer;

namespace studio {

class QtUiView;
class StudioController;

class JournalReplay : public QObject {
  Q_OBJECT

public:
  struct Parts {
    StudioController& controller;
    QtUiView& view;
    /// What shows the window's own warnings and messages (put back when a replay ends).
    MessagePresenter& presenter;
    /// The window: the pane docks in it, the status bar says what comes next.
    QMainWindow& window;
    /// Asks about unsaved changes first; false when the user keeps them.
    std::function<bool()> mayDiscardChanges;
    /// Shows the session's selection, after each line.
    std::function<void()> showSelection;
  };
  /// Everything borrowed; it outlives the replay.
  explicit JournalReplay(Parts parts, QObject* parent = nullptr);
  ~JournalReplay() override;

  /// Runs `journal` in the window, one line every `interval` milliseconds (0: as fast as events
  /// allow; StepByStep: a line each time the user asks for the next, the line to come shown).
  /// With `transcript` it is also written as `zundrel replay` writes it, and the session is closed
  /// at the end as the runner closes it; without, the window keeps the last product.
  static constexpr int StepByStep = -1;
  bool Start(const QString& journal, int interval, zundrel::Transcript* transcript = nullptr);
  /// Runs the next line of a replay made step by step; at the end, finishes it.
  void NextStep();
  /// Ends the replay now (Stop Replay), or once every line has run.
  void Finish();
  bool IsReplaying() const { return _player != nullptr; }
  /// The exit status of the last replay, as `zundrel replay` gives it (-1 before any).
  int LastStatus() const { return _lastStatus; }

  /// File > Replay Journal, Replay Journal Step by Step, Next Step and Stop Replay.
  QList<QAction*> Actions() const;
  QDockWidget* Dock() const { return _dock; }
  /// `free`: nothing else runs (no command, no file work), so that a replay may start.
  void Update(bool free);
  void Retranslate();

signals:
  /// A replay started or ended.
  void stateChanged();
  /// A replay ended with `status`, as `zundrel replay` exits.
  void finished(int status);

private:
  void ChooseAndStart(int interval);
  void RunStep();
  /// Shows which line a replay made step by step runs next.
  void ShowNextLine();
  void Append(const QString& text);

  Parts _parts;
  std::unique_ptr<JournalPlayer> _player;
  std::unique_ptr<RecordingPresenter> _presenter;
  zundrel::Transcript* _transcript = nullptr;
  int _lastStatus = -1;
  QTimer* _timer = nullptr;
  QPlainTextEdit* _pane = nullptr;
  QDockWidget* _dock = nullptr;
  QAction* _replay = nullptr;
  QAction* _replaySteps = nullptr;
  QAction* _nextStep = nullptr;
  QAction* _stop = nullptr;
};

} // namespace studio
