// Runs each journal in turn and gathers what each one's outcome was.
#include "Replay.h"

#include "Journal/Transcript.h"
#include "JunitReport.h"
#include "StandardInput.h"

#include "Platform/AtomicSave.h"

#include <algorithm>
#include <chrono>

namespace zundrel {
namespace {

/// The journal a command line word names, read whole.
ParsedJournal ReadNamedJournal(const std::string& name, std::uint64_t maxInputBytes) {
  // The size limit applies to standard input only. A failed read comes back as a journal with its
  // error set, so the caller treats it like a journal that could not be parsed.
  if (!IsStandardInput(name)) return ReadJournal(name);
  std::string error;
  const std::optional<std::string> text = ReadStandardInput(maxInputBytes, error);
  if (!text) {
    ParsedJournal journal;
    journal.error = error;
    return journal;
  }
  return ParseJournal(*text, kStandardInputName);
}

// A value outside the listed ones also ends as NotRun. Without a default label, compilers can warn
// when a new status is not handled here.
JournalOutcome::Result ResultOf(JournalStatus status) {
  switch (status) {
  case JournalStatus::Passed:
    return JournalOutcome::Result::Passed;
  case JournalStatus::Failed:
    return JournalOutcome::Result::Failed;
  case JournalStatus::NotRun:
    break;
  }
  return JournalOutcome::Result::NotRun;
}

const char* Said(JournalOutcome::Result result) {
  switch (result) {
  case JournalOutcome::Result::Passed:
    return "passed";
  case JournalOutcome::Result::Failed:
    return "failed";
  case JournalOutcome::Result::NotRun:
    break;
  }
  return "not run";
}

} // namespace

// A journal that cannot be read does not stop the others: its error is noted, its outcome stays
// NotRun and the loop goes on. Each readable journal gets its own runner.
int ReplayJournals(const ReplayRequest& request, std::ostream& out, std::ostream& errors) {
  Transcript transcript(out, errors, request.quiet);
  const bool several = request.journals.size() > 1;
  std::vector<JournalOutcome> outcomes;
  int status = 0;
  for (const std::string& name : request.journals) {
    if (several) transcript.Note("== " + name);
    transcript.BeginJournal();
    // The steady clock does not jump when the system time is set. The time taken includes reading
    // the journal.
    const auto start = std::chrono::steady_clock::now();
    const ParsedJournal journal = ReadNamedJournal(name, request.maxInputBytes);
    // Paths of a journal read from standard input start from the working folder.
    const std::string file = IsStandardInput(name) ? std::string(kStandardInputName) : name;
    JournalStatus outcome = JournalStatus::NotRun;
    if (journal.Ok()) {
      JournalRunner runner(file, transcript, request.settings, request.writes);
      runner.SetAuthor(request.author);
      runner.SetStrictness(request.strictness);
      outcome = runner.Run(journal);
    } else {
      transcript.Error(journal.error);
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    outcomes.push_back({file, ResultOf(outcome), transcript.Problems(), took.count()});
    // The status values double as exit statuses, so a worse one must have a greater number. With
    // max, a failure is kept even when later journals pass.
    status = std::max(status, static_cast<int>(outcome));
    if (several) transcript.Note(file + ": " + Said(outcomes.back().result));
  }

  // Journals that were not run are listed here too. With one passed, one failed and one not run,
  // the summary gets 1 and 2, and the result in brackets tells the last two apart.
  std::vector<std::string> failed;
  int passed = 0;
  for (const JournalOutcome& outcome : outcomes) {
    if (outcome.result == JournalOutcome::Result::Passed) {
      ++passed;
      continue;
    }
    failed.push_back(outcome.journal + " (" + Said(outcome.result) + ")");
  }
  // One journal's outcome is plain from its own lines already.
  if (several) transcript.FailedJournals(failed);
  transcript.Summary(passed, static_cast<int>(failed.size()));

  // The report comes last because it needs all the outcomes. Failing to write it can only raise
  // the status, never hide a worse one.
  if (!request.junit.empty()) {
    std::string error;
    if (!qor::SaveFileAtomically(request.junit, JunitReport(outcomes), error)) {
      errors << "zundrel: cannot write the JUnit report: " << error << '\n';
      status = std::max(status, static_cast<int>(JournalStatus::NotRun));
    }
  }
  return status;
}

} // namespace zundrel
