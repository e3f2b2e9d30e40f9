// `zundrel replay`: runs journals one after the other, each in a fresh session, and reports them
// for people (the transcript, the journals that failed, the summary) and for CI (JUnit XML).
#pragma once

#include "Journal/JournalChecks.h"
#include "JournalRunner.h"

#include "Platform/Settings.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace zundrel {

struct ReplayRequest {
  /// Journal files; "-" reads one from standard input.
  std::vector<std::string> journals;
  /// What each journal's sessions start from.
  qor::SessionSettings settings;
  WritePolicy writes = WritePolicy::InsideJournalFolder;
  Strictness strictness = Strictness::Lenient;
  /// Who the revisions the journals commit are by; empty: the user name.
  std::string author;
  /// Where the JUnit XML report is written; empty for none.
  std::string junit;
  /// The largest journal read from standard input (0: no limit).
  std::uint64_t maxInputBytes = 0;
  bool quiet = false;
};

/// Runs the journals; the worst of their statuses is the answer (2 also when the JUnit report
/// cannot be written, said on `errors`).
int ReplayJournals(const ReplayRequest& request, std::ostream& out, std::ostream& errors);

} // namespace zundrel
