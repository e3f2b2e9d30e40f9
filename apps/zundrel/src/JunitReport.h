// The outcome of a replay as JUnit XML, which CI servers show test case by test case.
#pragma once

#include <string>
#include <vector>

namespace zundrel {

/// One journal's outcome: a test case.
struct JournalOutcome {
  /// The journal as the command line named it.
  std::string journal;
  enum class Result { Passed, Failed, NotRun } result = Result::Passed;
  /// What failed (each failed expectation with what was expected and found), or why the journal
  /// could not be run.
  std::vector<std::string> problems;
  double seconds = 0.0;
};

/// The JUnit XML document of a replay: one test suite, one test case per journal, a failed
/// journal's failures in <failure> and a journal that could not run in <error>. Texts that XML
/// cannot hold (control characters, bytes that are no UTF-8) are replaced by U+FFFD.
std::string JunitReport(const std::vector<JournalOutcome>& outcomes);

} // namespace zundrel
