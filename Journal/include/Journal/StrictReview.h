// What a strict replay asks of a journal beyond its expectations: whatever a command caused that
// shows a defect must be named by an expectation after that command, so that a broken module (a
// style not applied, a command replaced by another module's) cannot pass its journal unseen.
#pragma once

#include "Journal/JournalSyntax.h"

#include "Platform/Facts.h"

#include <string>
#include <vector>

namespace zundrel {

/// Whether a replay holds journals to the strict rules (replay --strict) or only to their
/// expectations (what stored journals rely on).
enum class Strictness { Lenient, Strict };

/// Something a command caused that no expectation after it named: a failure of the journal.
struct StrictProblem {
  /// The line of the command that caused it.
  int line = 0;
  std::string what;
};

/// Follows one journal's commands. A command that is no expectation hands over what it caused
/// (Caused); each expectation after it says what it names (Named); before the next such command,
/// and at the end, Unnamed tells what was left.
class StrictReview {
public:
  /// `command`, no expectation, has run and caused `facts`. Call Unnamed first: what the command
  /// before it left is forgotten here.
  void Caused(const JournalCommand& command, const std::vector<qor::Fact>& facts);
  /// An expectation after the command: `expect checks` names every check failure it caused, and
  /// `expect errors` the refusal of a `formula` line (whether they are the ones it lists is the
  /// expectation's own verdict).
  void Named(const Expectation& expectation);
  /// What the last command caused and no expectation named, and then nothing.
  std::vector<StrictProblem> Unnamed();

  /// What no journal line can name, because no command caused it (what a session's closing
  /// caused, at the line that opened it): every check failure among `facts`.
  static std::vector<StrictProblem> Unnameable(const std::vector<qor::Fact>& facts, int line);

private:
  std::vector<StrictProblem> _checks;
  std::vector<StrictProblem> _refusals;
};

} // namespace zundrel
