// Runs a journal in the studio's window, command by command.
// Session lines, selections, commands, user events on the front-most frame, reorders and
// expectations, each reporting what it caused. The journal is read whole first, and its user
// events and expectations are made and checked, by the journal library, as the runner does.
#pragma once

#include "StudioController.h"

#include "Journal/Comparison.h"
#include "Journal/Expectations.h"
#include "Journal/JournalSyntax.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace studio {

enum class StepStatus {
  Done,
  ExpectationFailed, // an expectation did not hold; the journal goes on
  Stopped,           // the journal cannot go on (a refused event, a missing file or control)
};

struct JournalStep {
  int lineNumber = 0;
  std::string line;
  StepStatus status = StepStatus::Done;
  /// What the command caused, one fact a line, and why it failed when it did.
  std::vector<std::string> report;
};

class JournalPlayer {
public:
  explicit JournalPlayer(StudioController& controller);

  /// Reads and checks the journal; a malformed one runs nothing and `error` says where and why.
  bool Load(const std::filesystem::path& journal, std::string& error);
  /// True when every command has run or the journal stopped.
  bool AtEnd() const { return _stopped || _next >= _commands.size(); }
  /// Runs the next command.
  JournalStep Step();
  /// The command Step runs next (only while not AtEnd).
  const zundrel::JournalCommand& Next() const { return _commands[_next]; }

  int FailedExpectations() const { return _failed; }
  bool IsStopped() const { return _stopped; }
  /// As `zundrel replay` exits: 0 every expectation held, 1 one did not, 2 the journal stopped.
  int ExitStatus() const { return _stopped ? 2 : (_failed > 0 ? 1 : 0); }

private:
  using Words = std::vector<std::string>;

  void RunSession(const zundrel::JournalCommand& command, JournalStep& step);
  void RunCommand(const zundrel::JournalCommand& command, JournalStep& step);
  void RunEvent(const zundrel::JournalCommand& command, JournalStep& step);
  void RunReorder(const zundrel::JournalCommand& command, JournalStep& step);
  zundrel::Verdict Check(const zundrel::Expectation& expectation) const;

  std::filesystem::path Resolve(const std::string& file) const { return _folder / file; }

  StudioController& _controller;
  std::filesystem::path _journal;
  std::filesystem::path _folder;
  std::vector<zundrel::JournalCommand> _commands;
  std::size_t _next = 0;
  int _failed = 0;
  bool _stopped = false;
  zundrel::CausedFacts _caused;
  /// Unset until a `reorder validate` has run in the session.
  std::optional<zundrel::ReorderAnswer> _reorder;
};

} // namespace studio
