// Replays one journal: runs its commands in sessions, writes the transcript and decides its status.
#pragma once

#include "Expectations.h"
#include "HeadlessView.h"
#include "JournalChecks.h"
#include "JournalSyntax.h"
#include "Session.h"
#include "StrictReview.h"
#include "Transcript.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zundrel {

/// A journal's exit status.
enum class JournalStatus { Passed = 0, Failed = 1, NotRun = 2 };

class JournalRunner {
public:
  /// `file` names the journal in messages, and its folder is where model and save paths start.
  /// Each run starts from `settings` (the locale and switches the command line chose); `writes`
  /// says where its saves may write.
  JournalRunner(std::filesystem::path file, Transcript& transcript, const qor::SessionSettings& settings,
                WritePolicy writes = WritePolicy::InsideJournalFolder);

  /// Runs every command of `journal` from a fresh state: locale and model switches as given to the
  /// runner, no facts, no session. Runs nothing when the journal fails CheckBeforeRunning, and
  /// stops at the first command that cannot be run.
  JournalStatus Run(const ParsedJournal& journal);

  /// Who the revisions that the journal commits are by (the user name when not set).
  void SetAuthor(std::string author) { _author = std::move(author); }
  /// Whether the strict rules (StrictReview) fail the journal too; lenient unless set.
  void SetStrictness(Strictness strictness) { _strictness = strictness; }

private:
  /// "" when the command ran (its expectation may have failed), else why it could not be run.
  std::string Execute(const JournalCommand& command);
  std::string OpenSession(const std::string& model, int line);
  /// Closes the open session, if any, and reports the platform objects it left alive.
  void CloseSession();
  std::string Save(const std::string& file);
  /// On a repository, commits what the step changed once no command of the module runs any more
  /// (an edit's OK, a publication, a reorder) as one revision, and says so under the step. "" when
  /// it is committed or refused (the journal goes on), else why the store failed.
  std::string CommitStep(const JournalCommand& command);
  void StartRecording();
  std::string Reload();
  std::string Show(const std::string& path);
  std::string Select(const std::vector<std::string>& paths);
  std::string Edit();
  std::string CreateAndStart(const std::string& className);
  void ReorderValidate();
  void ReorderApply(const JournalCommand& command);
  void Expect(const JournalCommand& command);
  /// Under the strict rules, each problem fails the journal.
  void FailStrictly(const std::vector<StrictProblem>& problems);

  std::string Location(int line) const;
  std::filesystem::path Resolve(const std::string& relative) const;

  std::filesystem::path _file;
  Transcript& _transcript;
  WritePolicy _writes;
  /// The journal's folder, opened once when the journal is confined to it.
  std::unique_ptr<qor::ConfinedFolder> _folder;
  const qor::SessionSettings _startSettings;
  /// What the journal's `locale` and `set` lines chose so far: the settings of its next session.
  qor::SessionSettings _settings;
  HeadlessView _view;
  /// What was alive before the open session loaded its model.
  std::optional<ObjectAccount> _account;
  std::unique_ptr<Session> _session;
  int _sessionLine = 0;
  CausedFacts _caused;
  /// Lines the runner writes under the current command, after its facts.
  std::vector<std::string> _details;
  std::optional<ReorderAnswer> _reorder;
  bool _failed = false;
  std::string _author;
  Strictness _strictness = Strictness::Lenient;
  StrictReview _review;
  /// What the session changed since its last commit, and the first fact of that stretch.
  std::unique_ptr<qor::ChangeRecording> _recording;
  std::size_t _recordingFrom = 0;
};

/// Loads every module of the module path the first time it is asked, once per process. "" when
/// each loaded, else why one did not (or why none was found).
const std::string& LoadModuleOnce();

} // namespace zundrel
