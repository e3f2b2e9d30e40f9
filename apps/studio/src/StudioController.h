// What the studio's window asks for, in one place.
// Files, selection, the module's commands, reorders, undo and redo, and the journal being
// recorded; it tells the window what changed.
#pragma once

#include "JournalRecorder.h"
#include "StudioSession.h"
#include "UndoHistory.h"
#include "UserEvent.h"

#include "Exchange/ParameterSummary.h"
#include "Journal/Executor.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace studio {

/// Whether a journal being recorded also gets the expectations that make it a test.
enum class RecordedChecks {
  None,
  /// After every command that changed the product, what each changed field holds.
  AfterEachChange,
};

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
  /// Makes `product`, loaded from `file` elsewhere (off the window's thread), the open product.
  void Adopt(std::unique_ptr<qor::Product> product, const QString& file);
  /// Opens a product of a repository, `URL#ROOT` (a relative SQLite path from the working
  /// folder); on failure the open product stays and `error` says why (password masked).
  bool OpenRepository(const QString& product, QString& error);
  /// Makes `product`, read through `hold` elsewhere (off the window's thread), the open product.
  void AdoptFromRepository(std::unique_ptr<qor::Product> product, std::unique_ptr<qor::RepositoryProduct> hold);
  /// Brings in what other sessions committed, unless a command runs (then it waits for the next
  /// call); the window refreshes only the rows that changed.
  void RefreshFromRepository();
  /// Applies the inverse of revision `revision` as a new revision, then brings it in.
  qor::CommitOutcome Revert(std::int64_t revision);
  /// Who the commits are by ("" for the user name).
  void SetAuthor(const QString& author) { _session.SetAuthor(author.toStdString()); }
  /// Saves to the product's file, or to `file`.
  bool Save(QString& error);
  bool SaveAs(const QString& file, QString& error);
  /// The product was saved to `file` elsewhere (off the window's thread).
  void SavedAs(const QString& file);
  /// True when the model differs from the one in its file (or has no file).
  bool IsModified() const;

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

  /// Gives the parameter at `path` the formula `text` ("" takes it away) as one undo step and one
  /// revision, its recomputes included, recorded in a journal as `formula PATH "TEXT"`. On a
  /// refusal nothing changes, `refusal` says where and why, and the status bar says it too.
  bool SetFormula(const std::string& path, const std::string& text, qor::FormulaRefusal& refusal);
  /// Parameter > Recompute All: every formula computed again, as one undo step (`recompute`);
  /// gives how many values changed.
  std::size_t RecomputeAll();

  bool CanUndo() const { return _history.CanUndo() && !_session.IsCommandRunning(); }
  bool CanRedo() const { return _history.CanRedo() && !_session.IsCommandRunning(); }
  bool Undo();
  bool Redo();

  /// The catalogs' locale for panels opened from now on ("en", "fr").
  void SetLocale(const std::string& locale);
  /// The catalogs' locale ("" until one is set: the platform's default).
  const std::string& GetLocale() const { return _session.GetSettings().locale; }

  bool StartRecording(const QString& journal, QString& error, RecordedChecks checks = RecordedChecks::None);
  void StopRecording();
  bool IsRecording() const { return _recorder.IsRecording(); }

  /// The view's report of a user event the model took: recorded, then the running command is
  /// followed.
  void OnUserEvent(const UserEvent& event);
  /// Checks whether the running command has ended; an ended command that changed the model
  /// becomes an undo step.
  void FollowCommand();
  /// Whether the command that ended last changed the model.
  bool LastCommandChangedModel() const { return _lastChangedModel; }

  /// What the last command did, as the status bar shows it.
  const QString& GetStatus() const { return _status; }
  /// Tells the status bar (a paste's or an import's summary).
  void Report(const QString& status);

  /// True after an edit's commit was refused, until another product opens: what the user typed in
  /// its panel is kept, to be applied again on the product as the repository has it now.
  bool CanApplyAgain() const {
    return _refusedEdit.has_value() && _session.HasProduct() && !_session.IsCommandRunning();
  }
  /// The name of the edit refused ("Edit Length"), "" when none.
  QString RefusedEditLabel() const { return _refusedEdit ? _refusedEdit->label : QString(); }
  /// Selects again what the refused edit was on, starts the edit and types again what the user
  /// typed there, each field finished: the panel shows with it, for the user to check and press
  /// OK. The entries are forgotten whatever the outcome.
  StartOutcome ApplyAgain();

  // ---- A journal replayed in the window: the journal library's executor runs it (JournalPlayer) ----

  /// Shows `session`, which the replay opened and keeps, as a copy of `copiedFrom` (none for a
  /// product of a repository): a save asks for a file and never writes over what it was read from.
  void ShowReplayed(zundrel::Session& session, const std::filesystem::path& copiedFrom);
  /// The replay closes the session shown next: no product is shown.
  void LetGoOfReplayed();
  /// What the Undo and Redo entries call the command that `verb` starts now, in the words the
  /// window's own command is given ("Edit Length"); "" for a verb that starts none.
  QString CommandLabel(zundrel::Verb verb, const std::vector<std::string>& arguments) const;
  /// What the replay's commands changed, or a reload brought in: shown, and an undo step named
  /// `label` (the command's own name when empty) when the journal made it.
  void FollowReplayed(zundrel::SettledChange settled, const QString& label);
  /// A replayed line has run: the settings it chose are the session's.
  void ReplayedStep();
  /// The replay has ended and gives its session away: the window keeps showing its product. A
  /// command the journal left running ends (nothing would follow it).
  void KeepReplayed(std::unique_ptr<zundrel::Session> session);

  /// What runs from now until EndStep (a paste, an import: several edit commands) is one undo
  /// step named `label`; each command still runs, and is recorded in a journal, on its own.
  void BeginStep(const QString& label);
  /// Ends the step begun; true when it changed the model (it is then on the undo history).
  bool EndStep();
  /// What runs from now until EndTrial is tried and then taken back: not recorded in a journal,
  /// not on the undo history (an import's preview asks the module what it would refuse).
  void BeginTrial();
  void EndTrial();

signals:
  /// A new product is shown.
  void productReplaced();
  /// The product changed in place: a command or a reorder wrote to it, or undo or redo put back
  /// what one had changed (then `change` is that command's change).
  void modelChanged(const qor::ProductChange& change);
  /// The commands that can run, the undo history, the saved state or the recording changed.
  void stateChanged();
  void statusChanged(const QString& status);
  /// A command's commit was refused or failed: the product is back as the repository has it, and
  /// `message` says why (who changed what, and when).
  void commitRefused(const QString& message);

private:
  /// Records the command's journal line, starts it and follows it.
  StartOutcome StartCommand(const std::function<StartOutcome()>& start, const std::vector<std::string>& words,
                            const QString& label);
  QString Subject() const;
  /// Records a step of the history, or adds it to the step begun.
  void RecordStep(UndoStep step);
  /// The checks a journal recorded with checks gets after `change`.
  void RecordChecks(const qor::ProductChange& change);
  QString DescribeStartFailure(const StartOutcome& outcome) const;
  QString DescribeEnded(const EndedCommand& ended) const;
  /// The summary of the first selected parameter, found through the selection (no path lookup).
  zundrel::ParameterSummary SummarizeSubject() const;
  /// What changed between two summaries of a parameter, in the user's terms
  /// ("Length: 120 mm -> 125 mm; limits [50 mm, 300 mm)").
  QString DescribeChange(const zundrel::ParameterSummary& before, const zundrel::ParameterSummary& after) const;
  /// Records the step and reports `doneText` when the reorder changed the order.
  void FinishReorder(ReorderResult& result, const QString& label, const QString& doneText);
  /// Why a child of that class keeps its place, in words.
  static QString WhyNotReordered(const std::string& className);
  /// Records the model as it is now as the journal's model.
  void RecordModel();
  void Opened(const QString& file);
  /// The name a command's revision gets.
  static std::string RevisionCommand(const EndedCommand& ended);
  /// Whether `action` (an undo: `side` After; a redo: Before) may put back what `change` changed:
  /// not over a part another session changed since; false (reported) when it may not.
  bool MayPutBack(const qor::ProductChange& change, qor::ProductChange::Side side, const std::string& action);
  /// Commits a change that a command, an undo or a redo made; false (reported) when refused.
  /// `action` names what the user did in a refusal ("Edit Length"; the command when empty).
  bool CommitChange(const qor::ProductChange& change, const std::string& command, const std::vector<qor::Fact>& facts,
                    zundrel::Session::PutBack putBack, const std::string& action = {});
  /// The same for a change the window's own command just made (put back Before when refused):
  /// what its formulas recomputed is recomputed again on what another session committed.
  bool CommitCommand(qor::ProductChange& change, const std::string& command, const std::vector<qor::Fact>& facts,
                     const std::string& action = {});

  StudioSession _session;
  UndoHistory _history;
  JournalRecorder _recorder;
  QString _runningLabel;
  zundrel::ParameterSummary _subjectBefore;
  QString _status;
  RecordedChecks _checks = RecordedChecks::None;
  bool _lastChangedModel = false;
  struct Step {
    std::string label;
    std::vector<std::string> selectionBefore;
    std::unique_ptr<qor::ChangeRecording> recording;
    bool trial = false;
    /// Where the step's facts begin: its write records go with its revision.
    std::size_t firstFact = 0;
    /// Ended (recomputing) before the recording is finished.
    std::unique_ptr<qor::FormulaCommand> formulas;
  };
  std::optional<Step> _step;
  /// The texts typed in the running command's panel, the last one of each control.
  std::vector<UserEvent> _typed;
  struct RefusedEdit {
    QString label;
    std::vector<std::string> selection;
    std::vector<UserEvent> typed;
  };
  std::optional<RefusedEdit> _refusedEdit;
};

} // namespace studio
