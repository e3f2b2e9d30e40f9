// Runs a journal in the studio's window, line by line.
#include "JournalPlayer.h"

#include "JournalWords.h"
#include "ParameterSummary.h"

#include "Platform/Settings.h"
#include "Platform/UiModel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <fstream>

namespace studio {

namespace {

using Words = std::vector<std::string>;

std::string Joined(const Words& words) {
  std::string text;
  for (const std::string& word : words)
    text += (text.empty() ? "" : " ") + QuoteJournalWord(word, Quoting::Always);
  return text.empty() ? "none" : text;
}

std::string Mismatch(const std::string& expected, const std::string& found) {
  return "expected " + expected + ", found " + found;
}

/// An expectation's verdict: nothing when it held, else what was expected and found.
using Verdict = std::optional<std::string>;

Verdict CompareWords(const Words& expected, const Words& found) {
  if (expected == found) return std::nullopt;
  return Mismatch(Joined(expected), Joined(found));
}

bool ParseNumber(const std::string& word, double& number) {
  if (word.empty()) return false;
  char* end = nullptr;
  number = std::strtod(word.c_str(), &end);
  return end == word.c_str() + word.size();
}

bool NearlyEqual(double a, double b) {
  double scale = std::max(std::fabs(a), std::fabs(b));
  return std::fabs(a - b) <= 1e-9 * scale || std::fabs(a - b) < 1e-300;
}

// A word of `expect param` against the stored JSON: numbers with a relative tolerance of 1e-9,
// booleans as true/false, texts exactly, "none" for what the parameter does not have.
bool WordMatches(const std::string& word, const nlohmann::json* stored) {
  if (!stored || stored->is_null()) return word == "none";
  if (stored->is_boolean()) return word == (stored->get<bool>() ? "true" : "false");
  if (stored->is_number()) {
    double number = 0.0;
    return ParseNumber(word, number) && NearlyEqual(number, stored->get<double>());
  }
  if (stored->is_string()) return word == stored->get<std::string>();
  return false;
}

std::string Shown(const nlohmann::json* stored) {
  if (!stored || stored->is_null()) return "none";
  if (stored->is_string()) return QuoteJournalWord(stored->get<std::string>(), Quoting::Always);
  return stored->dump();
}

const nlohmann::json* Member(const nlohmann::json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  auto found = object.find(name);
  return found == object.end() ? nullptr : &*found;
}

const nlohmann::json* Nested(const nlohmann::json& object, const char* outer, const char* inner) {
  const nlohmann::json* first = Member(object, outer);
  return first ? Member(*first, inner) : nullptr;
}

std::string IconName(int icon) {
  static const char* const names[] = {"None", "Information", "Question", "Warning", "Error"};
  return icon >= 0 && icon <= 4 ? names[icon] : std::to_string(icon);
}

bool IconMatches(const std::string& word, int icon) {
  if (word == std::to_string(icon)) return true;
  std::string name = IconName(icon);
  return std::equal(word.begin(), word.end(), name.begin(), name.end(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
  });
}

Words FactTexts(const std::vector<qor::Fact>& facts, qor::FactKind kind, std::string qor::Fact::*field) {
  Words texts;
  for (const qor::Fact& fact : facts) {
    if (fact.kind == kind) texts.push_back(fact.*field);
  }
  return texts;
}

} // namespace

JournalPlayer::JournalPlayer(StudioController& controller) : _controller(controller) {}

bool JournalPlayer::Load(const std::filesystem::path& journal, std::string& error) {
  std::ifstream in(journal, std::ios::binary);
  if (!in) {
    error = journal.string() + ": cannot be read";
    return false;
  }
  _lines.clear();
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    _lines.push_back(line);
  }
  _folder = journal.parent_path();
  _next = 0;
  _failed = 0;
  _stopped = false;
  _validation.reset();
  _commandFactsBegin = _commandFactsEnd = qor::FactCount();
  return true;
}

bool JournalPlayer::AtEnd() const {
  if (_stopped) return true;
  for (std::size_t index = _next; index < _lines.size(); ++index) {
    if (!SplitJournalLine(_lines[index]).words.empty() || !SplitJournalLine(_lines[index]).error.empty()) return false;
  }
  return true;
}

std::vector<JournalStep> JournalPlayer::RunAll() {
  std::vector<JournalStep> steps;
  while (!AtEnd())
    steps.push_back(Step());
  return steps;
}

JournalStep JournalPlayer::Step() {
  JournalStep step;
  while (!_stopped && _next < _lines.size()) {
    std::size_t index = _next++;
    JournalLine parsed = SplitJournalLine(_lines[index]);
    if (parsed.words.empty() && parsed.error.empty()) continue;
    step.lineNumber = static_cast<int>(index + 1);
    step.line = _lines[index];
    if (!parsed.error.empty()) {
      step.status = StepStatus::Stopped;
      step.report.push_back("line " + std::to_string(step.lineNumber) + ": " + parsed.error);
      _stopped = true;
      return step;
    }
    const Words& words = parsed.words;
    const std::string& verb = words.front();
    if (verb == "expect") {
      RunExpectation(words, step);
    } else {
      _commandFactsBegin = qor::FactCount();
      if (verb == "model" || verb == "locale" || verb == "set" || verb == "save" || verb == "show") {
        RunSession(words, step);
      } else if (verb == "select" || verb == "edit" || verb == "publish" || verb == "create") {
        RunCommand(words, step);
      } else if (verb == "reorder") {
        RunReorder(words, step);
      } else {
        RunEvent(words, step);
      }
      _commandFactsEnd = qor::FactCount();
      for (const qor::Fact& fact : LastCommandFacts())
        step.report.push_back(qor::DescribeFact(fact));
    }
    if (step.status == StepStatus::ExpectationFailed) ++_failed;
    if (step.status == StepStatus::Stopped) _stopped = true;
    return step;
  }
  return step;
}

std::filesystem::path JournalPlayer::Resolve(const std::string& file) const {
  return _folder / file;
}

std::vector<qor::Fact> JournalPlayer::LastCommandFacts() const {
  std::vector<qor::Fact> facts = qor::FactsSince(_commandFactsBegin);
  std::size_t count = std::min(facts.size(), _commandFactsEnd - _commandFactsBegin);
  facts.resize(count);
  return facts;
}

// ---- Session lines ----

void JournalPlayer::RunSession(const Words& words, JournalStep& step) {
  auto stop = [&step](const std::string& why) {
    step.status = StepStatus::Stopped;
    step.report.push_back(why);
  };
  const std::string& verb = words.front();
  if (words.size() < 2) return stop(verb + " needs an argument");
  if (verb == "model") {
    QString error;
    if (!_controller.Open(QString::fromStdString(Resolve(words[1]).string()), error)) stop(error.toStdString());
    return;
  }
  if (verb == "locale") {
    if (words[1] != "en" && words[1] != "fr" && words[1] != "keys") return stop("unknown locale " + words[1]);
    _controller.SetLocale(words[1]);
    return;
  }
  if (verb == "set") {
    if (words.size() != 3 || (words[2] != "on" && words[2] != "off")) return stop("set NAME on|off");
    bool on = words[2] == "on";
    if (words[1] == "displayBO") {
      qor::Settings().displayBO = on;
    } else if (words[1] == "parameterReorder") {
      qor::Settings().parameterReorder = on;
    } else {
      stop("unknown setting " + words[1]);
    }
    return;
  }
  const qor::Product* product = _controller.Session().GetProduct();
  if (!product) return stop("no model is loaded");
  if (verb == "save") {
    std::string error;
    if (!product->Save(Resolve(words[1]), error)) stop(error);
    return;
  }
  step.report.push_back(product->ShowParameter(words[1]));
}

// ---- Selection and commands ----

void JournalPlayer::RunCommand(const Words& words, JournalStep& step) {
  const std::string& verb = words.front();
  if (!_controller.Session().HasProduct()) {
    step.status = StepStatus::Stopped;
    step.report.push_back("no model is loaded");
    return;
  }
  if (verb == "select") {
    Words paths(words.begin() + 1, words.end());
    _controller.Select(paths);
    for (const std::string& path : paths) {
      const Words& kept = _controller.Session().GetSelection();
      if (std::find(kept.begin(), kept.end(), path) == kept.end()) step.report.push_back(path + " names nothing");
    }
    return;
  }
  StartOutcome outcome;
  if (verb == "edit") {
    outcome = _controller.Edit();
  } else if (verb == "publish") {
    outcome = _controller.Publish();
  } else if (words.size() < 2) {
    step.status = StepStatus::Stopped;
    step.report.push_back("create needs a factory name");
    return;
  } else {
    outcome = _controller.Create(words[1]);
  }
  if (outcome.result != StartResult::Started) step.report.push_back(_controller.GetStatus().toStdString());
}

// ---- User events ----

QORVidWidget* JournalPlayer::FrontControl(const std::string& name, std::string& why) const {
  QORVidFraDialog* front = qor::FrontDialog();
  QORVidWidget* content = front ? front->GetApplicativeWidget() : nullptr;
  QORVidWidget* control = content ? qor::FindWidget(*content, name) : nullptr;
  if (!control) why = "no control " + name + " in the front-most dialog";
  return control;
}

void JournalPlayer::RunEvent(const Words& words, JournalStep& step) {
  auto stop = [&step](const std::string& why) {
    step.status = StepStatus::Stopped;
    step.report.push_back(why);
  };
  const std::string& verb = words.front();
  UserEvent event;
  qor::UserEventResult result;
  if (verb == "ok" || verb == "cancel") {
    QORVidFraDialog* front = qor::FrontDialog();
    if (!front) return stop("no dialog is open");
    event.kind = verb == "ok" ? UserEventKind::Accept : UserEventKind::Reject;
    result = verb == "ok" ? qor::UserAccept(*front) : qor::UserReject(*front);
  } else {
    static const Words known{"type", "finish", "click", "tick", "untick", "choose"};
    if (std::find(known.begin(), known.end(), verb) == known.end()) return stop("unknown command " + verb);
    if (words.size() < 2) return stop(verb + " needs a control");
    std::string why;
    QORVidWidget* control = FrontControl(words[1], why);
    if (!control) return stop(why);
    event.control = words[1];
    if (verb == "type") {
      auto* editor = dynamic_cast<QORVidCtlLineEditor*>(control);
      if (!editor || words.size() != 3) return stop("type needs an editor and a text");
      event.kind = UserEventKind::Type;
      event.text = words[2];
      result = qor::UserType(*editor, QORUnicodeString(words[2]));
    } else if (verb == "finish") {
      auto* editor = dynamic_cast<QORVidCtlLineEditor*>(control);
      if (!editor) return stop(words[1] + " is no editor");
      event.kind = UserEventKind::Finish;
      result = qor::UserFinish(*editor);
    } else if (verb == "choose") {
      auto* combo = dynamic_cast<QORVidCtlBaseCombo*>(control);
      double line = 0;
      if (!combo || words.size() != 3 || !ParseNumber(words[2], line)) return stop("choose needs a combo and a line");
      event.kind = UserEventKind::Choose;
      event.line = static_cast<int>(line);
      result = qor::UserChoose(*combo, event.line);
    } else {
      auto* button = dynamic_cast<QORVidCtlButton*>(control);
      if (!button) return stop(words[1] + " is no button");
      bool click = verb == "click";
      event.kind = click ? UserEventKind::Click : (verb == "tick" ? UserEventKind::Tick : UserEventKind::Untick);
      result = click ? qor::UserClick(*button) : qor::UserSetCheck(*button, verb == "tick");
    }
  }
  if (!result.done) return stop(result.reason);
  _controller.OnUserEvent(event);
}

// ---- Reorder ----

void JournalPlayer::RunReorder(const Words& words, JournalStep& step) {
  if (words.size() < 2 || !_controller.Session().HasProduct()) {
    step.status = StepStatus::Stopped;
    step.report.push_back("reorder validate|auto|order on a loaded model");
    return;
  }
  if (words[1] == "validate") {
    _validation = _controller.ValidateReorder();
    return;
  }
  if (words[1] == "auto" && words.size() >= 3) {
    ReorderResult result = _controller.ReorderAutomatic(words[2], words.size() > 3 ? words[3] : std::string());
    step.report.push_back(result.outcome.message);
    return;
  }
  if (words[1] == "order") {
    ReorderResult result = _controller.ReorderByIds(Words(words.begin() + 2, words.end()));
    step.report.push_back(result.outcome.message);
    return;
  }
  step.status = StepStatus::Stopped;
  step.report.push_back("unknown reorder request " + words[1]);
}

// ---- Expectations ----

void JournalPlayer::RunExpectation(const Words& words, JournalStep& step) {
  if (words.size() < 2) {
    step.status = StepStatus::Stopped;
    step.report.push_back("expect needs a subject");
    return;
  }
  static const Words factSubjects{"warnings", "messages", "writes", "notified", "log", "errors"};
  static const Words modelSubjects{"command", "reorderable", "children", "published"};
  const std::string& subject = words[1];
  Verdict verdict;
  if (std::find(factSubjects.begin(), factSubjects.end(), subject) != factSubjects.end()) {
    verdict = CheckFacts(words);
  } else if (std::find(modelSubjects.begin(), modelSubjects.end(), subject) != modelSubjects.end()) {
    verdict = CheckModel(words);
  } else if (subject == "param") {
    verdict = CheckParameter(words);
  } else {
    verdict = CheckControl(words);
  }
  if (!verdict) return;
  step.status = StepStatus::ExpectationFailed;
  step.report.push_back("line " + std::to_string(step.lineNumber) + ": " + *verdict);
}

Verdict JournalPlayer::CheckFacts(const Words& words) const {
  std::vector<qor::Fact> facts = LastCommandFacts();
  const std::string& subject = words[1];
  Words expected(words.begin() + 2, words.end());
  if (subject == "warnings") return CompareWords(expected, FactTexts(facts, qor::FactKind::Warning, &qor::Fact::text));
  if (subject == "writes") return CompareWords(expected, FactTexts(facts, qor::FactKind::Write, &qor::Fact::operation));
  if (subject == "log") return CompareWords(expected, FactTexts(facts, qor::FactKind::Log, &qor::Fact::text));
  if (subject == "errors") return CompareWords(expected, FactTexts(facts, qor::FactKind::Error, &qor::Fact::text));
  if (subject == "notified") {
    Words notified = FactTexts(facts, qor::FactKind::Notification, &qor::Fact::operation);
    std::string found = notified.empty() ? "none" : notified.back();
    std::string wanted = expected.empty() ? "none" : expected.front();
    return found == wanted ? Verdict() : Mismatch(wanted, found);
  }
  // messages: ICON "TITLE" "TEXT" for each box.
  std::vector<const qor::Fact*> boxes;
  for (const qor::Fact& fact : facts) {
    if (fact.kind == qor::FactKind::MessageBox) boxes.push_back(&fact);
  }
  Words found;
  for (const qor::Fact* box : boxes) {
    found.insert(found.end(), {IconName(box->icon), box->title, box->text});
  }
  bool same = expected.size() == boxes.size() * 3;
  for (std::size_t box = 0; same && box < boxes.size(); ++box) {
    same = IconMatches(expected[box * 3], boxes[box]->icon) && expected[box * 3 + 1] == boxes[box]->title &&
           expected[box * 3 + 2] == boxes[box]->text;
  }
  return same ? Verdict() : Mismatch(Joined(expected), Joined(found));
}

Verdict JournalPlayer::CheckModel(const Words& words) const {
  const std::string& subject = words[1];
  if (subject == "command") {
    std::string found = _controller.Session().IsCommandRunning() ? "running" : "none";
    std::string wanted = words.size() > 2 ? words[2] : "";
    return found == wanted ? Verdict() : Mismatch(wanted, found);
  }
  if (subject == "reorderable") {
    std::string found = "none";
    const qor::Product* product = _controller.Session().GetProduct();
    if (_validation && SUCCEEDED(_validation->result) && _validation->reorderable && product) {
      found = product->PathOf(_validation->reorderable.get()) + " " + std::to_string(_validation->type);
    }
    Words expected(words.begin() + 2, words.end());
    std::string wanted = expected.size() == 2 ? expected[0] + " " + expected[1] : Joined(expected);
    return found == wanted ? Verdict() : Mismatch(wanted, found);
  }
  const qor::Product* product = _controller.Session().GetProduct();
  if (!product || words.size() < 3) return std::string("no model, or no path");
  if (subject == "children") {
    return CompareWords(Words(words.begin() + 3, words.end()), product->ChildParameterIds(words[2]));
  }
  // published PATH NAME|none
  Words names;
  for (const PublicationSummary& publication : ListPublications(*product)) {
    if (publication.targetPath == words[2]) names.push_back(publication.name);
  }
  std::string wanted = words.size() > 3 ? words[3] : "none";
  if (wanted == "none") return names.empty() ? Verdict() : Mismatch("none", Joined(names));
  return std::find(names.begin(), names.end(), wanted) != names.end() ? Verdict() : Mismatch(wanted, Joined(names));
}

Verdict JournalPlayer::CheckParameter(const Words& words) const {
  const qor::Product* product = _controller.Session().GetProduct();
  if (!product || words.size() < 4) return std::string("expect param PATH FIELD VALUE...");
  nlohmann::json state = nlohmann::json::parse(product->ShowParameter(words[2]), nullptr, false);
  if (state.is_discarded()) return "no parameter " + words[2];
  const std::string& field = words[3];
  Words expected(words.begin() + 4, words.end());

  if (field == "authorized" || field == "multiple") {
    const nlohmann::json* list = Member(state, field.c_str());
    if (expected.size() == 1 && expected.front() == "none") expected.clear();
    std::size_t count = list && list->is_array() ? list->size() : 0;
    bool same = expected.size() == count;
    Words found;
    for (std::size_t item = 0; item < count; ++item) {
      found.push_back(Shown(&(*list)[item]));
      same = same && WordMatches(expected[item], &(*list)[item]);
    }
    return same ? Verdict() : Mismatch(Joined(expected), found.empty() ? "none" : Joined(found));
  }

  const nlohmann::json* stored = nullptr;
  nlohmann::json computed;
  static const std::pair<const char*, const char*> nested[] = {
      {"min", "value"},          {"max", "value"},   {"tolMin", "min"},  {"tolMax", "max"},
      {"tolPercent", "percent"}, {"precMin", "min"}, {"precMax", "max"}, {"precPercent", "percent"}};
  if (field == "hasValue") {
    const nlohmann::json* value = Member(state, "value");
    computed = value && !value->is_null();
    stored = &computed;
  } else if (field == "valueMode") {
    stored = Member(state, "valueMode");
    if (!stored) stored = &(computed = 1);
  } else if (field == "minMode" || field == "maxMode") {
    stored = Nested(state, field == "minMode" ? "min" : "max", "mode");
    if (!stored) stored = &(computed = 0);
  } else if (field == "value" || field == "title" || field == "role" || field == "description" ||
             field == "displayUnit") {
    stored = Member(state, field.c_str());
    if (!stored && field != "value") stored = &(computed = "");
  } else {
    auto found = std::find_if(std::begin(nested), std::end(nested),
                              [&field](const auto& entry) { return field == entry.first; });
    if (found == std::end(nested)) return "unknown field " + field;
    const char* outer =
        field.rfind("tol", 0) == 0 ? "tolerances" : (field.rfind("prec", 0) == 0 ? "precisions" : field.c_str());
    stored = Nested(state, outer, found->second);
    if (!stored && (field == "min" || field == "max")) stored = &(computed = 0);
  }
  if (expected.size() == 1 && WordMatches(expected.front(), stored)) return std::nullopt;
  return Mismatch(Joined(expected), Shown(stored));
}

Verdict JournalPlayer::CheckControl(const Words& words) const {
  std::string why;
  QORVidWidget* control = FrontControl(words[1], why);
  if (!control) return why;
  if (words.size() < 3) return std::string("expect CONTROL needs a state");
  const std::string& state = words[2];
  auto flag = [&](bool held, const char* found) { return held ? Verdict() : Mismatch(state, found); };
  if (state == "enabled") return flag(control->GetEnableFlag(), "disabled");
  if (state == "disabled") return flag(!control->GetEnableFlag(), "enabled");
  if (state == "visible") return flag(control->GetVisibleFlag(), "hidden");
  if (state == "hidden") return flag(!control->GetVisibleFlag(), "visible");
  if (state == "checked" || state == "unchecked") {
    auto* button = dynamic_cast<QORVidCtlButton*>(control);
    bool ticked = button && button->GetCheckState() != 0;
    return state == "checked" ? flag(ticked, "unchecked") : flag(!ticked, "checked");
  }
  if (state == "text") {
    std::string text;
    if (auto* editor = dynamic_cast<QORVidCtlLineEditor*>(control)) {
      text = editor->GetDisplayText().Utf8();
    } else if (auto* label = dynamic_cast<QORVidGPLabel*>(control)) {
      text = label->GetText().Utf8();
    } else if (auto* button = dynamic_cast<QORVidCtlButton*>(control)) {
      text = button->GetLabel().Utf8();
    }
    std::string wanted = words.size() > 3 ? words[3] : "";
    return text == wanted
               ? Verdict()
               : Mismatch(QuoteJournalWord(wanted, Quoting::Always), QuoteJournalWord(text, Quoting::Always));
  }
  auto* combo = dynamic_cast<QORVidCtlBaseCombo*>(control);
  if (!combo) return words[1] + " is no combo";
  if (state == "lines") {
    Words lines;
    for (const QORUnicodeString& line : combo->GetLines())
      lines.push_back(line.Utf8());
    return CompareWords(Words(words.begin() + 3, words.end()), lines);
  }
  if (state == "selected") {
    std::string found = std::to_string(combo->GetSelectedIndex());
    std::string wanted = words.size() > 3 ? words[3] : "";
    return found == wanted ? Verdict() : Mismatch(wanted, found);
  }
  return "unknown state " + state;
}

} // namespace studio
