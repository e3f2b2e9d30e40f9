// Plays monkey steps through the journal library's executor, as a journal's commands.
#include "MonkeyPlayer.h"

#include "Platform/JournalWords.h"
#include "Platform/UiModel.h"

namespace zundrel {
namespace {

// These words start the text of each command, and MonkeyGenerator counts its events by them. A
// verb not listed here becomes a question mark.
const char* VerbWord(Verb verb) {
  switch (verb) {
  case Verb::Model:
    return "model";
  case Verb::Select:
    return "select";
  case Verb::Edit:
    return "edit";
  case Verb::Type:
    return "type";
  case Verb::Finish:
    return "finish";
  case Verb::Click:
    return "click";
  case Verb::Tick:
    return "tick";
  case Verb::Untick:
    return "untick";
  case Verb::Choose:
    return "choose";
  case Verb::Ok:
    return "ok";
  case Verb::Cancel:
    return "cancel";
  default:
    return "?";
  }
}

} // namespace

JournalCommand MakeCommand(Verb verb, std::vector<std::string> arguments) {
  JournalCommand command;
  command.verb = verb;
  command.text = VerbWord(verb);
  // The text is built before the arguments are moved into the command: after the move the loop
  // could no longer rely on finding any words.
  for (const std::string& word : arguments) {
    command.text += ' ';
    command.text += qor::QuoteWord(word);
  }
  command.arguments = std::move(arguments);
  return command;
}

// The executor is given this object as its front. _view is declared before _executor, so it is
// built first and destroyed later.
MonkeyPlayer::MonkeyPlayer(const qor::SessionSettings& settings)
    : _executor(std::filesystem::path(), *this, settings, WritePolicy::Anywhere) {}

std::unique_ptr<MonkeyPlayer> MonkeyPlayer::Open(const std::filesystem::path& model,
                                                 const qor::SessionSettings& settings, std::string& error) {
  // The constructor is private, out of reach of std::make_unique, hence the plain new.
  std::unique_ptr<MonkeyPlayer> player(new MonkeyPlayer(settings));
  const JournalCommand open = MakeCommand(Verb::Model, {model.string()});
  error = player->_executor.Execute(open).error;
  if (!error.empty()) return nullptr;
  return player;
}

// BeforeEdit has to run ahead of Execute, since it records the state that the later checks compare
// with. _checks is set only by Opened, so a model must have been opened first.
StepOutcome MonkeyPlayer::Play(const JournalCommand& command) {
  if (command.verb == Verb::Edit) {
    // The panel open is modal: a person reaches no other.
    if (qor::FrontDialog()) return StepOutcome{"a panel is open already", std::nullopt};
    const std::vector<std::string>& selected = _executor.OpenSession()->SelectedPaths();
    if (!selected.empty()) _checks->BeforeEdit(selected.front());
  }
  const StepReport report = _executor.Execute(command);
  StepOutcome outcome{report.error, std::nullopt};
  // A refused step is reported as such and not checked.
  if (outcome.refused.empty()) outcome.failure = _checks->AfterEvent(command.verb, report.facts);
  return outcome;
}

// Two names left, A and B, give the text "the session left 2 platform objects alive: A, B".
std::optional<MonkeyFailure> MonkeyPlayer::Close() {
  const std::vector<std::string> left = _executor.CloseSession().left;
  if (left.empty()) return std::nullopt;
  std::string classes;
  for (const std::string& name : left)
    classes += (classes.empty() ? "" : ", ") + name;
  return MonkeyFailure{"objects left",
                       "the session left " + std::to_string(left.size()) + " platform objects alive: " + classes};
}

} // namespace zundrel
