// Where a replay writes: the transcript of commands and the facts they caused on standard output,
// failed expectations there too, and errors that stop a journal on standard error.
#pragma once

#include "Journal/Comparison.h"

#include "Platform/Facts.h"

#include <ostream>
#include <string>
#include <vector>

namespace zundrel {

class Transcript {
public:
  /// `quiet`: only failures, errors and the summary are written.
  Transcript(std::ostream& out, std::ostream& errors, bool quiet);

  /// A command as the journal wrote it.
  void Command(const std::string& text);
  /// A line under the current command (what it caused).
  void Detail(const std::string& line);
  /// One Detail per fact, as the platform describes it.
  void Facts(const std::vector<qor::Fact>& facts);
  /// A failed expectation or a failed session check, always written. `location` is "FILE:LINE".
  void Failure(const std::string& location, const std::string& what, const Verdict& verdict);
  /// A failure without the two sides (objects left by a session).
  void Failure(const std::string& location, const std::string& what);
  /// An error that stops a journal or a program, always written to the error stream; past 1000
  /// bytes (a journal's huge word quoted in it) only its head and tail are written.
  void Error(const std::string& message);
  /// A line of the transcript outside any command (a journal's outcome).
  void Note(const std::string& line);
  /// The journals that failed or could not run, each with its outcome, after the header "Failed
  /// journals:"; always written, nothing when there are none.
  void FailedJournals(const std::vector<std::string>& journals);
  /// "N passed, N failed", alone on its line, always written.
  void Summary(int passed, int failed);

  /// Starts a journal: the failures and errors written from now on are its problems.
  void BeginJournal();
  /// The failures and errors written since BeginJournal, each as written.
  const std::vector<std::string>& Problems() const { return _problems; }

private:
  std::ostream& _out;
  std::ostream& _errors;
  bool _quiet;
  std::vector<std::string> _problems;
};

} // namespace zundrel
