// What a journal must be before it runs: at least one command, and saves only where a replay may
// write. Journals travel as bug reports, so replaying one must not write outside its own folder.
#pragma once

#include "JournalSyntax.h"

#include <filesystem>
#include <string>

namespace zundrel {

/// Where the saves of a replayed journal may write.
enum class WritePolicy {
  /// Inside the journal's folder only, its symbolic links followed.
  InsideJournalFolder,
  /// Anywhere (the runner's --write-anywhere).
  Anywhere,
};

/// Why saving `target` (a `save` line's word, relative to the journal's folder) is refused for the
/// journal `journal`, "" when it may be saved: a target that leads outside the journal's folder
/// once links are followed, unless `policy` allows it, and the journal itself, always.
std::string JudgeSave(const std::filesystem::path& journal, const std::string& target, WritePolicy policy);

/// Why opening `model` (a `model` line's word) is refused for the journal `journal`, "" when it
/// may be opened: a repository the journal would commit to must be an SQLite file inside the
/// journal's folder (links followed), unless `policy` allows anywhere.
std::string JudgeRepository(const std::filesystem::path& journal, const std::string& model, WritePolicy policy);

/// Why the journal read from `file` cannot be run, "" when it can: it holds no command, or one of
/// its saves or repositories is refused (see JudgeSave, JudgeRepository). The message starts with "FILE:" (and the
/// line, for a save).
std::string CheckBeforeRunning(const ParsedJournal& journal, const std::filesystem::path& file, WritePolicy policy);

} // namespace zundrel
