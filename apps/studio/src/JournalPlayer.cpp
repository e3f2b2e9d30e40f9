// Runs a journal in the studio's window, command by command.
#include "JournalPlayer.h"

#include "Journal/JournalChecks.h"
#include "Journal/UserEvents.h"

namespace studio {

namespace {

using zundrel::Verb;
using zundrel::Verdict;
using Words = std::vector<std::string>;

/// The studio's account of a user event that the journal library made on the UI model.
UserEvent EventOf(const zundrel::JournalCommand& command) {
  UserEvent event;
  const Words& arguments = command.arguments;
  if (command.verb == Verb::Ok || command.verb == Verb::Cancel) {
    event.kind = command.verb == Verb::Ok ? UserEventKind::Accept : UserEventKind::Reject;
    return event;
  }
  event.control = arguments[0];
  switch (command.verb) {
  case Verb::Type:
    event.kind = UserEventKind::Type;
    event.text = arguments[1];
    break;
  case Verb::Finish:
    event.kind = UserEventKind::Finish;
    break;
  case Verb::Choose:
    event.kind = UserEventKind::Choose;
    event.line = std::stoi(arguments[1]);
    break;
  case Verb::Tick:
    event.kind = UserEventKind::Tick;
    break;
  case Verb::Untick:
    event.kind = UserEventKind::Untick;
    break;
  default:
    event.kind = UserEventKind::Click;
    break;
  }
  return event;
}

} // namespace

JournalPlayer::JournalPlayer(StudioController& controller) : _controller(controller) {}

bool JournalPlayer::Load(const std::filesystem::path& journal, std::string& error) {
  zundrel::ParsedJournal parsed = zundrel::ReadJournal(journal);
  if (!parsed.Ok()) {
    error = parsed.error;
    return false;
  }
  error = zundrel::CheckBeforeRunning(parsed, journal, zundrel::WritePolicy::InsideJournalFolder);
  if (!error.empty()) return false;
  _commands = std::move(parsed.commands);
  _journal = journal;
  _folder = journal.parent_path();
  _next = 0;
  _failed = 0;
  _stopped = false;
  _reorder.reset();
  _caused.Begin();
  return true;
}

JournalStep JournalPlayer::Step() {
  JournalStep step;
  if (AtEnd()) return step;
  const zundrel::JournalCommand& command = _commands[_next++];
  step.lineNumber = command.line;
  step.line = command.text;
  if (command.verb == Verb::Expect) {
    Verdict verdict = Check(command.expectation);
    if (!verdict.holds) {
      ++_failed;
      step.status = StepStatus::ExpectationFailed;
      step.report.push_back("expected: " + verdict.expected);
      step.report.push_back("found:    " + verdict.found);
    }
    return step;
  }

  _caused.Begin();
  switch (command.verb) {
  case Verb::Model:
  case Verb::Locale:
  case Verb::Set:
  case Verb::Save:
  case Verb::Show:
    RunSession(command, step);
    break;
  case Verb::Select:
  case Verb::Edit:
  case Verb::Publish:
  case Verb::Create:
    RunCommand(command, step);
    break;
  case Verb::ReorderValidate:
  case Verb::ReorderAuto:
  case Verb::ReorderOrder:
    RunReorder(command, step);
    break;
  default:
    RunEvent(command, step);
    break;
  }
  _caused.End();
  std::vector<std::string> facts;
  for (const qor::Fact& fact : _caused.Facts())
    facts.push_back(qor::DescribeFact(fact));
  step.report.insert(step.report.begin(), facts.begin(), facts.end());
  if (step.status == StepStatus::Stopped) _stopped = true;
  return step;
}

// ---- Session lines ----

void JournalPlayer::RunSession(const zundrel::JournalCommand& command, JournalStep& step) {
  auto stop = [&step](const std::string& why) {
    step.status = StepStatus::Stopped;
    step.report.push_back(why);
  };
  const Words& arguments = command.arguments;
  switch (command.verb) {
  case Verb::Model: {
    QString error;
    if (!_controller.Open(QString::fromStdString(Resolve(arguments[0]).string()), error)) stop(error.toStdString());
    _reorder.reset();
    return;
  }
  case Verb::Locale:
    _controller.SetLocale(arguments[0]);
    return;
  case Verb::Set: {
    qor::SessionSettings settings = _controller.Session().GetSettings();
    zundrel::ApplySettingLine(command, settings);
    _controller.Session().SetSettings(settings);
    return;
  }
  case Verb::Save: {
    std::string error = zundrel::JudgeSave(_journal, arguments[0], zundrel::WritePolicy::InsideJournalFolder);
    if (error.empty()) _controller.Session().GetProduct()->Save(Resolve(arguments[0]), error);
    if (!error.empty()) stop(error);
    return;
  }
  default: {
    const qor::Product& product = *_controller.Session().GetProduct();
    if (!product.Find(arguments[0])) return stop("nothing at '" + arguments[0] + "' to show");
    const std::string state = product.ShowParameter(arguments[0]);
    if (state.empty())
      return stop("'" + arguments[0] + "' is an object, not a parameter: show takes a parameter's path");
    step.report.push_back(state);
    return;
  }
  }
}

// ---- Selection and commands ----

void JournalPlayer::RunCommand(const zundrel::JournalCommand& command, JournalStep& step) {
  auto stop = [&step](const std::string& why) {
    step.status = StepStatus::Stopped;
    step.report.push_back(why);
  };
  if (command.verb == Verb::Select) {
    const std::string missing = _controller.Select(command.arguments);
    if (!missing.empty()) stop(missing);
    return;
  }
  StartOutcome outcome;
  if (command.verb == Verb::Edit) {
    outcome = _controller.Edit();
  } else if (command.verb == Verb::Publish) {
    outcome = _controller.Publish();
  } else {
    outcome = _controller.Create(command.arguments[0]);
  }
  if (outcome.result == StartResult::Started) return;
  // As the runner: a command that cannot be made stops the journal; a leaf that offers no edit
  // command is reported and the journal goes on.
  const bool cannotGoOn = outcome.result == StartResult::NothingSelected ||
                          (command.verb != Verb::Edit &&
                           (outcome.result == StartResult::NoCommand || outcome.result == StartResult::NotACommand));
  if (cannotGoOn) return stop(_controller.GetStatus().toStdString());
  step.report.push_back(_controller.GetStatus().toStdString());
}

// ---- User events ----

void JournalPlayer::RunEvent(const zundrel::JournalCommand& command, JournalStep& step) {
  const std::string refused = zundrel::MakeUserEvent(command);
  if (!refused.empty()) {
    step.status = StepStatus::Stopped;
    step.report.push_back(refused);
    return;
  }
  _controller.OnUserEvent(EventOf(command));
}

// ---- Reorder ----

void JournalPlayer::RunReorder(const zundrel::JournalCommand& command, JournalStep& step) {
  if (command.verb == Verb::ReorderValidate) {
    _reorder = zundrel::AnswerOf(_controller.ValidateReorder(), *_controller.Session().GetProduct());
    return;
  }
  const Words& arguments = command.arguments;
  ReorderResult result = command.verb == Verb::ReorderAuto
                             ? _controller.ReorderAutomatic(arguments[0], arguments.size() > 1 ? arguments[1] : "")
                             : _controller.ReorderByIds(arguments);
  step.report.push_back(result.outcome.message);
}

// ---- Expectations ----

Verdict JournalPlayer::Check(const zundrel::Expectation& expectation) const {
  const zundrel::Session* session = _controller.Session().GetSession();
  if (!session) return Verdict{false, "an open model", "none"};
  const std::vector<qor::Fact> caused = _caused.Facts();
  return zundrel::Evaluate(expectation, zundrel::ExpectationContext{*session, caused, _reorder});
}

} // namespace studio
