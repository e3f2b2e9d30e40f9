// Replays one journal headlessly: the journal library's executor, shown in a view that draws
// nothing, writing the transcript.
#pragma once

#include "HeadlessView.h"

#include "Journal/Executor.h"
#include "Journal/JournalChecks.h"
#include "Journal/JournalSyntax.h"
#include "Journal/Transcript.h"

#include "Platform/Settings.h"

#include <filesystem>
#include <string>

namespace zundrel {

class JournalRunner final : private JournalFront {
public:
  /// `file` names the journal in messages, and its folder is where model and save paths start.
  /// Each run starts from `settings` (the locale and switches the command line chose); `writes`
  /// says where its saves may write.
  JournalRunner(std::filesystem::path file, Transcript& transcript, const qor::SessionSettings& settings,
                WritePolicy writes = WritePolicy::InsideJournalFolder);

  /// Runs every command of `journal` from a fresh state: locale and model switches as given to the
  /// runner, no facts, no session. Runs nothing when the journal fails CheckBeforeRunning, and
  /// stops at the first command that cannot be run.
  JournalStatus Run(const ParsedJournal& journal) { return _executor.Run(journal); }

  /// Who the revisions that the journal commits are by (the user name when not set).
  void SetAuthor(std::string author) { _executor.SetAuthor(std::move(author)); }
  /// Whether the strict rules (StrictReview) fail the journal too; lenient unless set.
  void SetStrictness(Strictness strictness) { _executor.SetStrictness(strictness); }

private:
  qor::UiView* View() override { return &_view; }

  HeadlessView _view;
  JournalExecutor _executor;
};

} // namespace zundrel
