// Runs a journal in the studio's window, command by command.
#include "JournalPlayer.h"

#include "Platform/Repository.h"

namespace studio {

// The executor is handed `_journal`, since the parameter has been moved from by then, and this
// player as the listener it reports to. `_journal` must therefore be declared before `_executor`.
JournalPlayer::JournalPlayer(StudioController& controller, std::filesystem::path journal)
    : _controller(controller), _journal(std::move(journal)),
      _executor(_journal, *this, controller.Session().GetSettings()) {
  _executor.SetAuthor(controller.Session().GetAuthor());
}

JournalPlayer::~JournalPlayer() {
  // The window keeps what an interrupted replay left.
  Finish(Ending::KeepProduct);
}

void JournalPlayer::SetTranscript(zundrel::Transcript* transcript) {
  _transcript = transcript;
  _executor.SetTranscript(transcript);
}

bool JournalPlayer::Load(std::string& error) {
  zundrel::ParsedJournal parsed = zundrel::ReadJournal(_journal);
  if (!parsed.Ok()) {
    error = parsed.error;
    if (_transcript) _transcript->Error(error);
    return false;
  }
  // Start gives its refusal as a text; an empty one means the journal is ready to be stepped.
  error = _executor.Start(parsed);
  return error.empty();
}

JournalStep JournalPlayer::Step() {
  JournalStep step;
  // At the end nothing runs and the step returned is a default one.
  if (AtEnd()) return step;
  const zundrel::JournalCommand& command = Next();
  // Noted before the command runs, because Opened builds the model's path from it.
  if (command.verb == zundrel::Verb::Model) _model = command.arguments[0];
  // Named before it runs, from the selection it starts on, as the window names its own commands.
  if (QString label = _controller.CommandLabel(command.verb, command.arguments); !label.isEmpty())
    _label = std::move(label);
  const zundrel::StepReport report = _executor.Step();
  step.lineNumber = command.line;
  step.line = command.text;
  for (const qor::Fact& fact : report.facts)
    step.report.push_back(qor::DescribeFact(fact));
  step.report.insert(step.report.end(), report.details.begin(), report.details.end());
  if (report.failed) {
    step.status = StepStatus::ExpectationFailed;
    step.report.push_back("expected: " + report.failed->expected);
    step.report.push_back("found:    " + report.failed->found);
  }
  // Checked after the failed expectation, so Stopped wins as the status when both hold, while the
  // report keeps the lines of both.
  if (report.Stopped()) {
    step.status = StepStatus::Stopped;
    step.report.push_back(report.error);
  }
  return step;
}

void JournalPlayer::Finish(Ending ending) {
  if (ending == Ending::CloseSession) {
    _executor.CloseSession();
    return;
  }
  // With no session to take, the controller is told nothing.
  if (std::unique_ptr<zundrel::Session> session = _executor.TakeSession()) _controller.KeepReplayed(std::move(session));
}

void JournalPlayer::Opened(zundrel::Session& session) {
  // A journal "runs/a.txt" that names "arm.xml" gives "runs/arm.xml"; an absolute model path
  // replaces the folder. A session on a repository has no source file, so the path is empty.
  const std::filesystem::path copiedFrom =
      session.Repository() ? std::filesystem::path() : _journal.parent_path() / _model;
  _controller.ShowReplayed(session, copiedFrom);
}

void JournalPlayer::Closing(zundrel::Session&) {
  _controller.LetGoOfReplayed();
}

void JournalPlayer::Changed(zundrel::SettledChange change) {
  _controller.FollowReplayed(std::move(change), _label);
  // Cleared once used, so a later change does not carry the name of this command.
  _label.clear();
}

void JournalPlayer::Stepped(const zundrel::StepReport&) {
  _controller.ReplayedStep();
}

} // namespace studio
