// What the studio's window asks for, in one place.
// Files, selection, the module's commands, reorders, undo and redo, and the journal being
// recorded; it tells the window what changed.
#pragma once

#include "JournalRecorder.h"
#include "StudioSession.h"
#include "UndoHistory.h"
#include "UserEvent.h"

#include <QObject>
#include <QString>

#include <functional>

namespace studio {

class StudioController : public QObject {
  Q_OBJECT

public:
  explicit StudioController(QObject* parent = nullptr);
  ~StudioController() override;

  StudioSession& Session() { return _session; }
  const StudioSession& Session() const { return _session; }
  const UndoHistory& History() const { return _history; }
  const JournalRecorder& Recorder() const { return _recorder; }

  /// Opens a model file; on failure the open product stays and `error` is the loader's message.
  bool Open(const QString& file, QString& error);
  /// Saves to the product's file, or to `file`.
  bool Save(QString& error);
  bool SaveAs(const QString& file, QString& error);

  /// Selects `paths`; those that name nothing are dropped, and the answer says what is wrong with
  /// the first of them ("" when every path names something).
  std::string Select(const std::vector<std::string>& paths);
  StartOutcome Edit();
  StartOutcome Publish();
  StartOutcome Create(const std::string& className);
  /// Moves the first selected parameter among the children that take part in reordering.
  void Move(MoveDirection direction);
  void SortByTitle();
  qor::ReorderValidation ValidateReorder();
  ReorderResult ReorderAutomatic(const std::string& attribute, const std::string& option);
  ReorderResult ReorderByIds(const std::vector<std::string>& ids);

  bool CanUndo() const { return _history.CanUndo() && !_session.IsCommandRunning(); }
  bool CanRedo() const { return _history.CanRedo() && !_session.IsCommandRunning(); }
  bool Undo();
  bool Redo();

  /// The catalogs' locale for panels opened from now on ("en", "fr").
  void SetLocale(const std::string& locale);

  bool StartRecording(const QString& journal, QString& error);
  void StopRecording();
  bool IsRecording() const { return _recorder.IsRecording(); }

  /// The view's report of a user event the model took: recorded, then the running command is
  /// followed.
  void OnUserEvent(const UserEvent& event);
  /// Checks whether the running command has ended; an ended command that changed the model
  /// becomes an undo step.
  void FollowCommand();

  /// What the last command did, as the status bar shows it.
  const QString& GetStatus() const { return _status; }

signals:
  /// A new product is shown: opened, or restored by undo or redo.
  void productReplaced();
  /// The product changed in place: a command or a reorder wrote to it.
  void modelChanged();
  /// The commands that can run, the undo history, the saved state or the recording changed.
  void stateChanged();
  void statusChanged(const QString& status);

private:
  /// Records the command's journal line, starts it and follows it.
  StartOutcome StartCommand(const std::function<StartOutcome()>& start, const std::vector<std::string>& words,
                            const QString& label);
  void Report(const QString& status);
  QString Subject() const;
  QString DescribeStartFailure(const StartOutcome& outcome) const;
  QString DescribeEnded(const EndedCommand& ended) const;
  void FinishReorder(const ReorderResult& result, const QString& label);
  /// Records the model as it is now as the journal's model.
  void RecordModel();
  bool RestoreSnapshot(const ModelSnapshot* snapshot, const QString& doneText);

  StudioSession _session;
  UndoHistory _history;
  JournalRecorder _recorder;
  QString _runningLabel;
  QString _status;
};

} // namespace studio
