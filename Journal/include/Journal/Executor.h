// Runs a journal's commands: what each verb does is said here once, for every front end that
// replays journals (the runner, the studio's window, the monkey). A front end only shows what
// happens (JournalFront) and sets the pace (it calls Step when it wants the next line).
#pragma once

#include "Journal/Comparison.h"
#include "Journal/Expectations.h"
#include "Journal/JournalChecks.h"
#include "Journal/JournalSyntax.h"
#include "Journal/Session.h"
#include "Journal/StrictReview.h"
#include "Journal/Transcript.h"

#include "Platform/ConfinedFolder.h"
#include "Platform/Facts.h"
#include "Platform/ModuleLoader.h"
#include "Platform/ProductChanges.h"
#include "Platform/Settings.h"
#include "Platform/UiModel.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zundrel {

/// A journal's exit status, as `zundrel replay` and `zundrel-studio --replay` exit with it.
enum class JournalStatus { Passed = 0, Failed = 1, NotRun = 2 };

/// What one command of a journal did.
struct StepReport {
  /// The command (borrowed from the journal or the caller).
  const JournalCommand* command = nullptr;
  /// What it caused, in order (nothing for an expectation).
  std::vector<qor::Fact> facts;
  /// The lines the executor writes under it after its facts: a commit, a reload, a parameter shown.
  std::vector<std::string> details;
  /// The verdict of an expectation that did not hold.
  std::optional<Verdict> failed;
  /// Why the journal cannot go on after it; "" when it can.
  std::string error;
  bool Stopped() const { return !error.empty(); }
};

/// What the journal's commands changed in the product over a stretch that ends once no command
/// of the module runs (an edit's OK, a publication, a reorder), or what a reload brought in.
struct SettledChange {
  enum class Kind {
    /// The commands made it, and it stays (committed, or the product has no repository).
    Made,
    /// The repository refused it or the commit failed: the product is back as the repository has it.
    Refused,
    /// A reload brought it in from what other sessions committed.
    Brought,
  };
  Kind kind = Kind::Made;
  qor::ProductChange change;
  /// Who made it: the module's command that ended last, else the journal's verb ("reorder").
  std::string command;
  /// The selection when the stretch began.
  std::vector<std::string> selectionBefore;
  /// Made: the revision committed (0 without a repository). Refused: why, in the repository's words.
  std::int64_t revision = 0;
  std::string refusal;
};

/// What closing a session caused and left.
struct ClosedSession {
  std::vector<qor::Fact> facts;
  /// The classes of the platform objects it left alive (see ObjectAccount).
  std::vector<std::string> left;
};

/// What only a front end does while a journal runs: show it.
class JournalFront {
public:
  virtual ~JournalFront() = default;
  /// The view the sessions are shown in while open (warnings and message boxes must return at
  /// once: a replay never waits for a person); null leaves the attached view as it is.
  virtual qor::UiView* View() = 0;
  /// A `model` line opened `session`, which is current now; the executor keeps it (TakeSession).
  virtual void Opened(Session& session) { (void)session; }
  /// `session` closes next (a new `model` line, the end of the run): let go of what is shown of it.
  virtual void Closing(Session& session) { (void)session; }
  /// The product changed in place; the front end takes what changed.
  virtual void Changed(SettledChange change) { (void)change; }
  /// A command has run: what it did, as the transcript says it.
  virtual void Stepped(const StepReport& report) { (void)report; }
};

class JournalExecutor {
public:
  /// `file` names the journal in messages, and its folder is where model and save paths start.
  /// Each run starts from `settings`; `writes` says where its saves and repositories may write.
  JournalExecutor(std::filesystem::path file, JournalFront& front, const qor::SessionSettings& settings,
                  WritePolicy writes = WritePolicy::InsideJournalFolder);
  ~JournalExecutor();
  JournalExecutor(const JournalExecutor&) = delete;
  JournalExecutor& operator=(const JournalExecutor&) = delete;

  /// Where the transcript goes (borrowed; null for none, the default).
  void SetTranscript(Transcript* transcript) { _transcript = transcript; }
  /// Who the revisions that the journal commits are by (the user name when not set).
  void SetAuthor(std::string author) { _author = std::move(author); }
  /// Whether the strict rules (StrictReview) fail the journal too; lenient unless set.
  void SetStrictness(Strictness strictness) { _strictness = strictness; }

  /// Runs every command of `journal` (Start, Step to the end, CloseSession) and gives its status.
  JournalStatus Run(const ParsedJournal& journal);

  /// Makes ready to run `journal` from a fresh state: the settings given, no facts, no session of
  /// its own. "" when it may run, else why not (also written to the transcript's errors): its
  /// folder cannot be opened, or CheckBeforeRunning refuses it.
  std::string Start(const ParsedJournal& journal);
  /// True when every command of the journal started has run, or one stopped it.
  bool AtEnd() const { return _stopped || _next >= _commands.size(); }
  /// The command Step runs next (only while not AtEnd).
  const JournalCommand& Next() const { return _commands[_next]; }
  /// Runs the next command of the journal started.
  StepReport Step();
  /// Runs `command` (a journal's, or one made as a journal would read it: the monkey's steps).
  StepReport Execute(const JournalCommand& command);

  /// Closes the open session, if any, telling the front end first; what it left alive fails the
  /// journal. Writes what the closing caused to the transcript.
  ClosedSession CloseSession();
  /// Gives the open session away (null when none): the studio keeps showing its product after a
  /// replay. The front end is told nothing; what it leaves is not accounted for.
  std::unique_ptr<Session> TakeSession();
  /// Runs the commands that follow on `session`, opened elsewhere (a server's product of a
  /// repository), as if a `model` line had opened it: the open session closes first, `session` is
  /// made current with the front end's view and the front end is told (Opened). What it leaves
  /// alive is not accounted for, as for TakeSession. "" when the lines may run, else why not (the
  /// modules cannot be loaded).
  std::string Adopt(std::unique_ptr<Session> session);
  /// The open session (borrowed), or null.
  Session* OpenSession() const { return _session.get(); }

  /// NotRun when the journal was refused or stopped, Failed when an expectation did not hold or
  /// a session left objects alive, else Passed.
  JournalStatus Status() const;
  int FailedExpectations() const { return _failedExpectations; }

private:
  /// "" when the command ran (its expectation may have failed), else why it could not be run.
  std::string Dispatch(const JournalCommand& command, StepReport& report);
  std::string Open(const std::string& model, int line);
  std::string Save(const std::string& file);
  std::string Reload(StepReport& report);
  std::string Show(const std::string& path, StepReport& report);
  std::string Edit(StepReport& report);
  std::string Formula(const std::string& path, const std::string& text);
  std::string Recompute(StepReport& report);
  std::string CreateAndStart(const std::string& className);
  void ReorderValidate();
  void ReorderApply(const JournalCommand& command);
  void Expect(const JournalCommand& command, StepReport& report);
  /// Once no command of the module runs any more, hands what changed since the last time to the
  /// repository as one revision (saying so under the step) and to the front end. "" when it is
  /// committed or refused (the journal goes on), else why the store failed.
  std::string Settle(const JournalCommand& command, StepReport& report);
  void StartRecording();
  /// Keeps the facts of the step so far for the stretch that settles later.
  void KeepStepFacts();
  void Write(const StepReport& report);
  /// Under the strict rules, each problem fails the journal (written as a failure).
  void FailStrictly(const std::vector<StrictProblem>& problems);

  std::string Location(int line) const;

  std::filesystem::path _file;
  JournalFront& _front;
  WritePolicy _writes;
  Transcript* _transcript = nullptr;
  std::string _author;
  Strictness _strictness = Strictness::Lenient;
  StrictReview _review;
  /// The journal's folder, opened once when the journal is confined to it.
  std::unique_ptr<qor::ConfinedFolder> _folder;
  const qor::SessionSettings _startSettings;
  /// What the journal's `locale` and `set` lines chose so far: the settings of its next session.
  qor::SessionSettings _settings;

  std::vector<JournalCommand> _commands;
  std::size_t _next = 0;
  bool _stopped = false;
  bool _failed = false;
  int _failedExpectations = 0;

  /// What was alive before the open session loaded its model.
  std::optional<ObjectAccount> _account;
  std::unique_ptr<Session> _session;
  int _sessionLine = 0;
  CausedFacts _caused;
  std::optional<ReorderAnswer> _reorder;
  /// What the session changed since it last settled, and the selection of then.
  std::unique_ptr<qor::ChangeRecording> _recording;
  std::vector<std::string> _selectionBefore;
  /// The facts of the stretch's earlier steps, and where the step running now began to record: the
  /// fact log is the process's, and a process that keeps several sessions (a server's) records
  /// other sessions' facts between two steps of one.
  std::vector<qor::Fact> _stretchFacts;
  std::size_t _stepFrom = 0;
};

/// Loads every module of the module path the first time it is asked, once per process: what the
/// loading answered.
const qor::ModuleLoadResult& LoadModulesOnce();

} // namespace zundrel
