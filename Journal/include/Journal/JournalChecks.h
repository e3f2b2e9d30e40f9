// What a journal must be before it runs: at least one command, and saves only where a replay may
// write. Journals travel as bug reports, so replaying one must not write outside its own folder.
#pragma once

#include "Journal/JournalSyntax.h"

#include "Platform/ConfinedFolder.h"

#include <filesystem>
#include <memory>
#include <string>

namespace zundrel {

/// Where the saves of a replayed journal may write.
enum class WritePolicy {
  /// Inside the journal's folder only, its symbolic links followed.
  InsideJournalFolder,
  /// Anywhere (the runner's --write-anywhere).
  Anywhere,
};

/// The folder of `journal`, opened once for its replay: its saves and repositories are resolved
/// beneath it, so that a link swapped in after the checks cannot lead them out. Null with `error`
/// set when it cannot be opened.
std::unique_ptr<qor::ConfinedFolder> OpenJournalFolder(const std::filesystem::path& journal, std::string& error);

/// Why saving `target` (a `save` line's word, relative to the journal's folder) is refused for the
/// journal `journal`, "" when it may be saved: a target that leads outside the journal's folder
/// once links are followed, unless `policy` allows it, and the journal itself, always. With
/// `folder` (the journal's, opened), inside is judged beneath it.
std::string JudgeSave(const std::filesystem::path& journal, const std::string& target, WritePolicy policy,
                      const qor::ConfinedFolder* folder = nullptr);

/// Why opening `model` (a `model` line's word) is refused for the journal `journal`, "" when it
/// may be opened: a repository the journal would commit to must be an SQLite file inside the
/// journal's folder (links followed) and of that folder alone (no other hard link), unless
/// `policy` allows anywhere.
std::string JudgeRepository(const std::filesystem::path& journal, const std::string& model, WritePolicy policy,
                            const qor::ConfinedFolder* folder = nullptr);

/// Why the journal read from `file` cannot be run, "" when it can: it holds no command, or one of
/// its saves or repositories is refused (see JudgeSave, JudgeRepository). The message starts with
/// "FILE:" (and the line, for a save).
std::string CheckBeforeRunning(const ParsedJournal& journal, const std::filesystem::path& file, WritePolicy policy,
                               const qor::ConfinedFolder* folder = nullptr);

} // namespace zundrel
