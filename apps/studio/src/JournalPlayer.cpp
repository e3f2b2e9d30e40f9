// Runs a journal in the studio's window, command by command.
#include "JournalPlayer.h"

#include "Comparison.h"
#include "JournalChecks.h"
#include "ParameterSummary.h"

#include "Platform/Settings.h"
#include "Platform/UiModel.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace studio {

namespace {

using zundrel::ExpectKind;
using zundrel::FoundValue;
using zundrel::Verb;
using zundrel::Verdict;
using Words = std::vector<std::string>;

Verdict Holds() {
  return Verdict{};
}

Verdict Fails(std::string expected, std::string found) {
  return Verdict{false, std::move(expected), std::move(found)};
}

Verdict CompareWord(const std::string& expected, const std::string& found) {
  return expected == found ? Holds() : Fails(expected, found);
}

Words FactTexts(const std::vector<qor::Fact>& facts, qor::FactKind kind, std::string qor::Fact::*field) {
  Words texts;
  for (const qor::Fact& fact : facts) {
    if (fact.kind == kind) texts.push_back(fact.*field);
  }
  return texts;
}

FoundValue::Item ItemOf(const nlohmann::json& value) {
  if (value.is_number()) return value.get<double>();
  if (value.is_boolean()) return value.get<bool>();
  if (value.is_string()) return value.get<std::string>();
  return value.dump();
}

FoundValue ScalarOf(const nlohmann::json* value) {
  if (!value || value->is_null()) return FoundValue::None();
  if (value->is_number()) return FoundValue::Number(value->get<double>());
  if (value->is_boolean()) return FoundValue::Boolean(value->get<bool>());
  if (value->is_string()) return FoundValue::Text(value->get<std::string>());
  return FoundValue::Text(value->dump());
}

const nlohmann::json* Member(const nlohmann::json& object, const std::string& name) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

// A field of `expect param`, read from the parameter's state as the platform shows it: what a
// model file leaves out takes its default, and what the parameter does not have is none.
FoundValue ParameterField(const nlohmann::json& state, const std::string& field) {
  if (field == "hasValue") {
    const nlohmann::json* value = Member(state, "value");
    return FoundValue::Boolean(value && !value->is_null());
  }
  if (field == "valueMode") {
    const nlohmann::json* mode = Member(state, "valueMode");
    return mode ? ScalarOf(mode) : FoundValue::Number(1);
  }
  if (field == "value") return ScalarOf(Member(state, "value"));
  if (field == "title" || field == "role" || field == "description" || field == "displayUnit") {
    const nlohmann::json* text = Member(state, field);
    return text ? ScalarOf(text) : FoundValue::Text("");
  }
  if (field == "authorized" || field == "multiple") {
    std::vector<FoundValue::Item> items;
    if (const nlohmann::json* list = Member(state, field); list && list->is_array()) {
      for (const nlohmann::json& item : *list)
        items.push_back(ItemOf(item));
    }
    return FoundValue::List(std::move(items));
  }
  bool isMode = field == "minMode" || field == "maxMode";
  if (isMode || field == "min" || field == "max") {
    const nlohmann::json* limit = Member(state, field.substr(0, 3));
    const nlohmann::json* mode = limit ? Member(*limit, "mode") : nullptr;
    if (isMode) return mode ? ScalarOf(mode) : FoundValue::Number(0);
    const nlohmann::json* value = limit ? Member(*limit, "value") : nullptr;
    FoundValue found = value ? ScalarOf(value) : FoundValue::Number(0);
    // A limit whose mode is 0 keeps a value all the same: "none" describes it too.
    bool unset = !mode || (mode->is_number() && mode->get<int>() == 0);
    return unset ? found.OrNone() : found;
  }
  // tolMin, tolMax, tolPercent, precMin, precMax, precPercent
  bool tolerance = field.rfind("tol", 0) == 0;
  const nlohmann::json* pair = Member(state, tolerance ? "tolerances" : "precisions");
  std::string part = field.substr(tolerance ? 3 : 4);
  part[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(part[0])));
  return ScalarOf(pair ? Member(*pair, part) : nullptr);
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
  _validation.reset();
  _commandFactsBegin = _commandFactsEnd = qor::FactCount();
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

  _commandFactsBegin = qor::FactCount();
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
  _commandFactsEnd = qor::FactCount();
  std::vector<std::string> facts;
  for (const qor::Fact& fact : LastCommandFacts())
    facts.push_back(qor::DescribeFact(fact));
  step.report.insert(step.report.begin(), facts.begin(), facts.end());
  if (step.status == StepStatus::Stopped) _stopped = true;
  return step;
}

std::vector<qor::Fact> JournalPlayer::LastCommandFacts() const {
  std::vector<qor::Fact> facts = qor::FactsSince(_commandFactsBegin);
  facts.resize(std::min(facts.size(), _commandFactsEnd - _commandFactsBegin));
  return facts;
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
    return;
  }
  case Verb::Locale:
    _controller.SetLocale(arguments[0]);
    return;
  case Verb::Set: {
    bool on = arguments[1] == "on";
    (arguments[0] == "displayBO" ? qor::Settings().displayBO : qor::Settings().parameterReorder) = on;
    return;
  }
  case Verb::Save: {
    std::string error = zundrel::JudgeSave(_journal, arguments[0], zundrel::WritePolicy::InsideJournalFolder);
    if (error.empty()) _controller.Session().GetProduct()->Save(Resolve(arguments[0]), error);
    if (!error.empty()) stop(error);
    return;
  }
  default: {
    const std::string state = _controller.Session().GetProduct()->ShowParameter(arguments[0]);
    if (state.empty()) return stop("'" + arguments[0] + "' names no parameter to show");
    step.report.push_back(state);
    return;
  }
  }
}

// ---- Selection and commands ----

void JournalPlayer::RunCommand(const zundrel::JournalCommand& command, JournalStep& step) {
  if (command.verb == Verb::Select) {
    _controller.Select(command.arguments);
    const Words& kept = _controller.Session().GetSelection();
    for (const std::string& path : command.arguments) {
      if (std::find(kept.begin(), kept.end(), path) == kept.end()) step.report.push_back(path + " names nothing");
    }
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
  if (outcome.result != StartResult::Started) step.report.push_back(_controller.GetStatus().toStdString());
}

// ---- User events ----

QORVidWidget* JournalPlayer::FrontControl(const std::string& name, std::string& why) {
  QORVidFraDialog* front = qor::FrontDialog();
  QORVidWidget* content = front ? front->GetApplicativeWidget() : nullptr;
  QORVidWidget* control = content ? qor::FindWidget(*content, name) : nullptr;
  if (!control) why = front ? "no control " + name + " in the front-most dialog" : "no dialog is open";
  return control;
}

void JournalPlayer::RunEvent(const zundrel::JournalCommand& command, JournalStep& step) {
  auto stop = [&step](const std::string& why) {
    step.status = StepStatus::Stopped;
    step.report.push_back(why);
  };
  UserEvent event;
  qor::UserEventResult result;
  if (command.verb == Verb::Ok || command.verb == Verb::Cancel) {
    QORVidFraDialog* front = qor::FrontDialog();
    if (!front) return stop("no dialog is open");
    bool ok = command.verb == Verb::Ok;
    event.kind = ok ? UserEventKind::Accept : UserEventKind::Reject;
    result = ok ? qor::UserAccept(*front) : qor::UserReject(*front);
  } else {
    std::string why;
    QORVidWidget* control = FrontControl(command.arguments[0], why);
    if (!control) return stop(why);
    event.control = command.arguments[0];
    qor::WidgetKind kind = qor::KindOf(*control);
    bool editor = kind == qor::WidgetKind::LineEditor;
    bool button = kind == qor::WidgetKind::Button || kind == qor::WidgetKind::CheckBox;
    switch (command.verb) {
    case Verb::Type:
      if (!editor) return stop(event.control + " is no editor");
      event.kind = UserEventKind::Type;
      event.text = command.arguments[1];
      result = qor::UserType(static_cast<QORVidCtlLineEditor&>(*control), QORUnicodeString(event.text));
      break;
    case Verb::Finish:
      if (!editor) return stop(event.control + " is no editor");
      event.kind = UserEventKind::Finish;
      result = qor::UserFinish(static_cast<QORVidCtlLineEditor&>(*control));
      break;
    case Verb::Choose:
      if (kind != qor::WidgetKind::Combo) return stop(event.control + " is no combo");
      event.kind = UserEventKind::Choose;
      event.line = static_cast<int>(zundrel::ParseNumber(command.arguments[1]).value_or(-1));
      result = qor::UserChoose(static_cast<QORVidCtlBaseCombo&>(*control), event.line);
      break;
    case Verb::Click:
      if (!button) return stop(event.control + " is no button");
      event.kind = UserEventKind::Click;
      result = qor::UserClick(static_cast<QORVidCtlButton&>(*control));
      break;
    default: // tick, untick
      if (!button) return stop(event.control + " is no check box");
      event.kind = command.verb == Verb::Tick ? UserEventKind::Tick : UserEventKind::Untick;
      result = qor::UserSetCheck(static_cast<QORVidCtlButton&>(*control), command.verb == Verb::Tick);
      break;
    }
  }
  if (!result.done) return stop(result.reason);
  _controller.OnUserEvent(event);
}

// ---- Reorder ----

void JournalPlayer::RunReorder(const zundrel::JournalCommand& command, JournalStep& step) {
  if (command.verb == Verb::ReorderValidate) {
    _validation = _controller.ValidateReorder();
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
  std::vector<qor::Fact> facts = LastCommandFacts();
  const qor::Product* product = _controller.Session().GetProduct();
  switch (expectation.kind) {
  case ExpectKind::Warnings:
    return zundrel::CompareTexts(expectation.values, FactTexts(facts, qor::FactKind::Warning, &qor::Fact::text));
  case ExpectKind::Writes:
    return zundrel::CompareTexts(expectation.values, FactTexts(facts, qor::FactKind::Write, &qor::Fact::operation));
  case ExpectKind::Log:
    return zundrel::CompareTexts(expectation.values, FactTexts(facts, qor::FactKind::Log, &qor::Fact::text));
  case ExpectKind::Errors:
    return zundrel::CompareTexts(expectation.values, FactTexts(facts, qor::FactKind::Error, &qor::Fact::text));
  case ExpectKind::Notified: {
    Words notified = FactTexts(facts, qor::FactKind::Notification, &qor::Fact::operation);
    return CompareWord(expectation.values.front(), notified.empty() ? "none" : notified.back());
  }
  case ExpectKind::Messages: {
    Words expected;
    Words found;
    for (std::size_t word = 0; word < expectation.values.size(); ++word) {
      // Icons may be named or numbered: compare them by their name.
      bool icon = word % 3 == 0;
      expected.push_back(icon ? zundrel::IconWord(zundrel::IconFromWord(expectation.values[word]))
                              : expectation.values[word]);
    }
    for (const qor::Fact& fact : facts) {
      if (fact.kind == qor::FactKind::MessageBox)
        found.insert(found.end(), {zundrel::IconWord(fact.icon), fact.title, fact.text});
    }
    return zundrel::CompareTexts(expected, found);
  }
  case ExpectKind::Command:
    return CompareWord(expectation.field, _controller.Session().IsCommandRunning() ? "running" : "none");
  case ExpectKind::Reorderable: {
    std::string found = "none";
    if (_validation && SUCCEEDED(_validation->result) && _validation->reorderable && product) {
      found = product->PathOf(_validation->reorderable.get()) + " " + std::to_string(_validation->type);
    }
    std::string expected = expectation.subject.empty() ? "none" : expectation.subject + " " + expectation.values[0];
    return CompareWord(expected, found);
  }
  case ExpectKind::Children:
    return zundrel::CompareTexts(expectation.values,
                                 product ? product->ChildParameterIds(expectation.subject) : Words());
  case ExpectKind::Published: {
    Words names;
    if (product) {
      for (const PublicationSummary& publication : ListPublications(*product)) {
        if (publication.targetPath == expectation.subject) names.push_back(publication.name);
      }
    }
    const std::string& wanted = expectation.values.front();
    bool holds = wanted == "none" ? names.empty() : std::find(names.begin(), names.end(), wanted) != names.end();
    return holds ? Holds() : Fails(wanted, names.empty() ? "none" : zundrel::JoinWords(names));
  }
  case ExpectKind::Param:
    return CheckParameter(expectation);
  default:
    return CheckControl(expectation);
  }
}

Verdict JournalPlayer::CheckParameter(const zundrel::Expectation& expectation) const {
  const qor::Product* product = _controller.Session().GetProduct();
  std::string shown = product ? product->ShowParameter(expectation.subject) : std::string();
  nlohmann::json state = nlohmann::json::parse(shown, nullptr, false);
  if (shown.empty() || state.is_discarded()) return Fails("a parameter at " + expectation.subject, "none");
  return zundrel::CompareValue(expectation.values, ParameterField(state, expectation.field));
}

Verdict JournalPlayer::CheckControl(const zundrel::Expectation& expectation) const {
  std::string why;
  QORVidWidget* control = FrontControl(expectation.subject, why);
  if (!control) return Fails(expectation.subject, why);
  qor::WidgetKind kind = qor::KindOf(*control);
  switch (expectation.kind) {
  case ExpectKind::ControlState: {
    const std::string& state = expectation.field;
    auto ticked = [&] {
      bool button = kind == qor::WidgetKind::Button || kind == qor::WidgetKind::CheckBox;
      return button && static_cast<QORVidCtlButton*>(control)->GetCheckState() != 0;
    };
    std::string found;
    if (state == "enabled" || state == "disabled") found = control->GetEnableFlag() ? "enabled" : "disabled";
    if (state == "visible" || state == "hidden") found = control->GetVisibleFlag() ? "visible" : "hidden";
    if (state == "checked" || state == "unchecked") found = ticked() ? "checked" : "unchecked";
    return CompareWord(state, found);
  }
  case ExpectKind::ControlText: {
    std::string text;
    if (kind == qor::WidgetKind::LineEditor) text = static_cast<QORVidCtlLineEditor*>(control)->GetDisplayText().Utf8();
    if (kind == qor::WidgetKind::Label) text = static_cast<QORVidGPLabel*>(control)->GetText().Utf8();
    if (kind == qor::WidgetKind::Button || kind == qor::WidgetKind::CheckBox) {
      text = static_cast<QORVidCtlButton*>(control)->GetLabel().Utf8();
    }
    return zundrel::CompareTexts(expectation.values, {text});
  }
  default:
    break;
  }
  if (kind != qor::WidgetKind::Combo) return Fails("a combo " + expectation.subject, "another control");
  auto* combo = static_cast<QORVidCtlBaseCombo*>(control);
  if (expectation.kind == ExpectKind::ControlLines) {
    Words lines;
    for (const QORUnicodeString& line : combo->GetLines())
      lines.push_back(line.Utf8());
    return zundrel::CompareTexts(expectation.values, lines);
  }
  int selected = combo->GetSelectedIndex();
  return CompareWord(expectation.values.front(), selected < 0 ? "none" : std::to_string(selected));
}

} // namespace studio
