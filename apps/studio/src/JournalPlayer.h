// Runs a journal in the studio's window, line by line: session lines, selections, commands, user
// events on the front-most panel, reorders and expectations, reporting what each line caused.
#pragma once

#include "StudioController.h"

#include "Framework/QORVid.h"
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
  Stopped,           // the journal cannot go on (bad line, refused event, missing file)
};

struct JournalStep {
  int lineNumber = 0;
  std::string line;
  StepStatus status = StepStatus::Done;
  /// What the line caused, one fact a line, and why it failed when it did.
  std::vector<std::string> report;
};

class JournalPlayer {
public:
  explicit JournalPlayer(StudioController& controller);

  /// Reads the journal; on failure `error` names the file.
  bool Load(const std::filesystem::path& journal, std::string& error);
  /// True when every line has run or the journal stopped.
  bool AtEnd() const;
  /// Runs the next line that is neither blank nor a comment.
  JournalStep Step();
  /// Runs every remaining line.
  std::vector<JournalStep> RunAll();

  int FailedExpectations() const { return _failed; }
  bool IsStopped() const { return _stopped; }
  /// As `zundrel replay` exits: 0 every expectation held, 1 one did not, 2 the journal stopped.
  int ExitStatus() const { return _stopped ? 2 : (_failed > 0 ? 1 : 0); }

private:
  using Words = std::vector<std::string>;

  void RunSession(const Words& words, JournalStep& step);
  void RunCommand(const Words& words, JournalStep& step);
  void RunEvent(const Words& words, JournalStep& step);
  void RunReorder(const Words& words, JournalStep& step);
  void RunExpectation(const Words& words, JournalStep& step);

  /// The named control of the front-most dialog's applicative widget, or null with `why` set.
  QORVidWidget* FrontControl(const std::string& name, std::string& why) const;
  std::filesystem::path Resolve(const std::string& file) const;
  std::vector<qor::Fact> LastCommandFacts() const;

  std::optional<std::string> CheckControl(const Words& words) const;
  std::optional<std::string> CheckFacts(const Words& words) const;
  std::optional<std::string> CheckModel(const Words& words) const;
  std::optional<std::string> CheckParameter(const Words& words) const;

  StudioController& _controller;
  std::filesystem::path _folder;
  std::vector<std::string> _lines;
  std::size_t _next = 0;
  int _failed = 0;
  bool _stopped = false;
  std::size_t _commandFactsBegin = 0;
  std::size_t _commandFactsEnd = 0;
  std::optional<qor::ReorderValidation> _validation;
};

} // namespace studio
