// A session recorded as a journal: File > Record Journal and Record Journal with Checks, and the
// status bar's word on the journal being written. The controller records (JournalRecorder).
#pragma once

#include "StudioController.h"

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QLabel;
class QMainWindow;

namespace studio {

class MessagePresenter;

class JournalRecording : public QObject {
  Q_OBJECT

public:
  /// Everything borrowed; it outlives the recording. The label goes on `window`'s status bar.
  JournalRecording(StudioController& controller, MessagePresenter& presenter, QMainWindow& window,
                   QObject* parent = nullptr);

  /// The file dialogs' filter of journal files.
  static QString FileFilter();

  /// Records from now on into `journal`; a refusal is reported in a dialog.
  bool Start(const QString& journal, RecordedChecks checks = RecordedChecks::None);
  void Stop();

  /// File > Record Journal and Record Journal with Checks.
  QList<QAction*> Actions() const;
  /// `free`: no replay and no file work runs, so that a recording may start or stop.
  void Update(bool free);
  void Retranslate();

private:
  void Toggle(bool on);
  void ChooseAndStartWithChecks();

  StudioController& _controller;
  MessagePresenter& _presenter;
  QMainWindow& _window;
  QAction* _record = nullptr;
  QAction* _recordChecks = nullptr;
  QLabel* _label = nullptr;
};

} // namespace studio
