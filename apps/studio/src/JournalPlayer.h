// Runs a journal in the studio's window, command by command: the journal library's executor runs
// each line as the runner does, and the window shows what it opened, changed and caused.
#pragma once

#include "StudioController.h"

#include "Journal/Executor.h"
#include "Journal/JournalSyntax.h"
#include "Journal/Transcript.h"

#include <filesystem>
#include <memory>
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
  /// What the command caused, one fact a line, what the executor said under it, and why it
  /// failed when it did.
  std::vector<std::string> report;
};

class JournalPlayer final : private zundrel::JournalFront {
public:
  /// Replays `journal` in the window of `controller`, from the session's settings now.
  JournalPlayer(StudioController& controller, std::filesystem::path journal);
  ~JournalPlayer() override;

  /// Also writes the transcript, as `zundrel replay` does (borrowed; null for none).
  void SetTranscript(zundrel::Transcript* transcript);
  /// Reads and checks the journal; a malformed one runs nothing and `error` says where and why.
  bool Load(std::string& error);
  /// True when every command has run or the journal stopped.
  bool AtEnd() const { return _executor.AtEnd(); }
  /// Runs the next command.
  JournalStep Step();
  /// The command Step runs next (only while not AtEnd).
  const zundrel::JournalCommand& Next() const { return _executor.Next(); }

  /// How the replay ends: the window keeps showing the journal's last product, or the session is
  /// closed as the runner closes it (its closing written to the transcript, what it left alive a
  /// failure).
  enum class Ending { KeepProduct, CloseSession };
  void Finish(Ending ending);

  int FailedExpectations() const { return _executor.FailedExpectations(); }
  bool IsStopped() const { return _executor.Status() == zundrel::JournalStatus::NotRun; }
  /// As `zundrel replay` exits: 0 every expectation held, 1 one did not, 2 the journal stopped.
  int ExitStatus() const { return static_cast<int>(_executor.Status()); }

private:
  qor::UiView* View() override { return nullptr; }
  void Opened(zundrel::Session& session) override;
  void Closing(zundrel::Session& session) override;
  void Changed(zundrel::SettledChange change) override;
  void Stepped(const zundrel::StepReport& report) override;

  StudioController& _controller;
  std::filesystem::path _journal;
  zundrel::Transcript* _transcript = nullptr;
  zundrel::JournalExecutor _executor;
  /// The model line being run: the file its product is a copy of.
  std::string _model;
  /// The window's name for the command the journal started last, given to the undo step it makes.
  QString _label;
};

} // namespace studio
