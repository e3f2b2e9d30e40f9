// Runs a journal in the studio's window, command by command.
// Session lines, selections, commands, user events on the front-most panel, reorders and
// expectations, each reporting what it caused. The journal is read and checked whole first, by
// the journal runner's own syntax library.
#pragma once

#include "StudioController.h"

#include "Comparison.h"
#include "Framework/QORVid.h"
#include "JournalSyntax.h"
#include "Platform/Facts.h"
#include "Platform/Reorder.h"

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
  zundrel::Verdict CheckControl(const zundrel::Expectation& expectation) const;
  zundrel::Verdict CheckParameter(const zundrel::Expectation& expectation) const;

  /// The named control of the front-most dialog's applicative widget, or null with `why` set.
  static QORVidWidget* FrontControl(const std::string& name, std::string& why);
  std::filesystem::path Resolve(const std::string& file) const { return _folder / file; }
  /// What the last command that was no expectation caused.
  std::vector<qor::Fact> LastCommandFacts() const;

  StudioController& _controller;
  std::filesystem::path _journal;
  std::filesystem::path _folder;
  std::vector<zundrel::JournalCommand> _commands;
  std::size_t _next = 0;
  int _failed = 0;
  bool _stopped = false;
  std::size_t _commandFactsBegin = 0;
  std::size_t _commandFactsEnd = 0;
  std::optional<qor::ReorderValidation> _validation;
};

} // namespace studio
