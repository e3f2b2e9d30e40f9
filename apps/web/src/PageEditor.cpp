// A page's commands on a copy of its own of the product, run as journal lines through the executor.
#include "PageEditor.h"

#include "HeapUse.h"

#include "Exchange/ParameterSummary.h"
#include "StudioSession.h"

#include "Platform/DialogEngine.h"
#include "Platform/Facts.h"
#include "Platform/JournalWords.h"
#include "Platform/Repository.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace zundrel::web {

namespace {

using nlohmann::json;

/// The lines a page may send, by their first word: the user's commands and events, and the
/// language of the panels. Not the lines that open or write files (`model`, `save`), that create
/// any command by name (`create`), or that only check (`expect`, `show`).
constexpr std::array<std::string_view, 13> kPageVerbs{"select", "edit",   "publish", "reorder", "type",
                                                      "finish", "click",  "tick",    "untick",  "choose",
                                                      "ok",     "cancel", "locale"};
/// Those that start a command of their own: refused while the panel of another is open, as the
/// studio's modal panel leaves nothing else within reach.
constexpr std::array<std::string_view, 4> kStartingVerbs{"select", "edit", "publish", "reorder"};
/// A line a page sends has at most so many words (a `reorder order` of a large owner has many).
constexpr std::size_t kMaxWords = 10000;
/// And a message at most so many lines.
constexpr std::size_t kMaxLines = 32;

template <std::size_t N> bool OneOf(const std::array<std::string_view, N>& words, std::string_view word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

/// The words of one line of a message; empty with `why` when they are none.
std::vector<std::string> WordsOf(const json& line, std::string& why) {
  std::vector<std::string> words;
  if (!line.is_array() || line.empty() || line.size() > kMaxWords) {
    why = "a command is a list of its words";
    return {};
  }
  for (const json& word : line) {
    if (!word.is_string()) {
      why = "a command's words are texts";
      return {};
    }
    words.push_back(word.get<std::string>());
  }
  if (!OneOf(kPageVerbs, words.front())) {
    why = "a page does not run '" + words.front() + "'";
    return {};
  }
  return words;
}

std::string LineOf(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) {
    if (!line.empty()) line += ' ';
    line += qor::QuoteWord(word);
  }
  return line;
}

json SummaryOf(const qor::Product& product, const std::string& path) {
  QORBaseUnknown* node = path.empty() ? nullptr : product.Find(path);
  if (!node) return nullptr;
  const ParameterSummary summary = SummarizeNode(product, node);
  if (!summary.isParameter) return nullptr;
  return json{{"id", summary.id},
              {"title", summary.title},
              {"value", summary.value},
              {"role", summary.role},
              {"description", summary.description},
              {"limits", summary.limits},
              {"tolerances", summary.tolerances}};
}

} // namespace

PageEditor::PageEditor(const std::shared_ptr<qor::Repository>& repository, std::string root)
    : _repository(repository), _root(std::move(root)),
      _executor("page", *this, qor::SessionSettings(), WritePolicy::InsideJournalFolder) {}

std::unique_ptr<PageEditor> PageEditor::Open(const std::shared_ptr<qor::Repository>& repository,
                                             const std::string& root, const std::string& author,
                                             const qor::SessionSettings& settings, std::uint64_t budget,
                                             const std::string& journalUrl, std::string& error, ViewRefusal& refusal) {
  const std::uint64_t before = HeapInUse();
  std::unique_ptr<qor::RepositoryProduct> hold;
  std::unique_ptr<qor::Product> product = LoadWithin(repository, root, budget, hold, error, refusal);
  if (!product) return nullptr;
  std::unique_ptr<PageEditor> editor(new PageEditor(repository, root));
  editor->_startRevision = hold->Revision();
  editor->_journalUrl = journalUrl;
  std::unique_ptr<Session> session = Session::Take(std::move(product), settings, std::move(hold));
  // Measured before the executor loads the modules, which are the process's, not the page's.
  const std::uint64_t loaded = HeapInUse();
  editor->_memoryUse = loaded > before ? loaded - before : 0;
  session->SetAuthor(author);
  editor->_executor.SetAuthor(author);
  error = editor->_executor.Adopt(std::move(session));
  if (!error.empty()) {
    refusal = ViewRefusal::Unavailable;
    return nullptr;
  }
  // A load quicker than the guard's look still counts.
  if (budget != 0 && editor->_memoryUse > budget) {
    refusal = ViewRefusal::TooLarge;
    error = ProductCopy::TooLargeMessage(root, budget);
    return nullptr;
  }
  editor->_lines.push_back("locale " + qor::QuoteWord(settings.locale.empty() ? "en" : settings.locale));
  return editor;
}

PageEditor::~PageEditor() {
  // Its own commands end, no other page's.
  if (_executor.OpenSession()) OpenSession().MakeCurrent(&_panel);
  _executor.CloseSession();
}

bool PageEditor::CommandRunning() {
  OpenSession().MakeCurrent(&_panel);
  return !QORDialogEngine::Running().empty();
}

void PageEditor::Changed(SettledChange change) {
  switch (change.kind) {
  case SettledChange::Kind::Made: {
    const std::string subject = change.selectionBefore.empty() ? "" : change.selectionBefore.front();
    _committed = _committed || change.revision != 0;
    _settled = json{
        {"result", "committed"},
        {"revision", change.revision},
        {"command", change.command},
        {"subject",
         json{{"path", subject}, {"before", _subjectBefore}, {"after", SummaryOf(OpenSession().Product(), subject)}}}};
    break;
  }
  case SettledChange::Kind::Refused:
    _settled = json{{"result", "refused"}, {"command", change.command}, {"message", change.refusal}};
    break;
  case SettledChange::Kind::Brought:
    break;
  }
}

std::string PageEditor::Execute(const std::vector<std::string>& words) {
  const std::string line = LineOf(words);
  const ParsedJournal parsed = ParseJournalContinued(line, "page");
  if (!parsed.Ok()) return parsed.error.substr(parsed.error.find(": ") + 2);
  if (parsed.commands.size() != 1) return "a command is one line";
  const JournalCommand& command = parsed.commands.front();
  OpenSession().MakeCurrent(&_panel);
  // What a starting command is about: the row the status bar tells the change of.
  if (command.verb == Verb::Edit || command.verb == Verb::Publish || command.verb == Verb::ReorderAuto ||
      command.verb == Verb::ReorderOrder) {
    const std::vector<std::string>& selected = OpenSession().SelectedPaths();
    _subjectBefore = SummaryOf(OpenSession().Product(), selected.empty() ? "" : selected.front());
  }
  const bool typing = command.verb == Verb::Type || command.verb == Verb::Finish;
  _panel.SetActing(typing ? command.arguments.front() : "");
  // The process's record of facts is the executor's for one step at a time; nothing reads it
  // between two steps, so a server that runs for days keeps none of them.
  qor::ClearFacts();
  const StepReport report = _executor.Execute(command);
  _panel.SetActing("");
  if (report.Stopped()) {
    if (_settled && (*_settled)["result"] == "refused") (*_settled)["result"] = "failed";
    return report.error;
  }
  _lines.push_back(command.text);
  return "";
}

void PageEditor::CatchUp() {
  std::string error;
  const std::int64_t head = _repository->Head(_root, error);
  if (!error.empty() || head <= OpenSession().Repository()->Revision()) return;
  Execute({"reload"});
}

json PageEditor::Run(const json& commands) {
  _settled.reset();
  _committed = false;
  json steps = json::array();
  if (!commands.is_array() || commands.empty() || commands.size() > kMaxLines) {
    steps.push_back(
        json{{"command", ""}, {"refused", "a message holds from 1 to " + std::to_string(kMaxLines) + " commands"}});
    return Answer(std::move(steps));
  }
  for (const json& each : commands) {
    std::string why;
    const std::vector<std::string> words = WordsOf(each, why);
    if (words.empty()) {
      steps.push_back(json{{"command", ""}, {"refused", why}});
      break;
    }
    if (OneOf(kStartingVerbs, words.front())) {
      if (CommandRunning()) {
        steps.push_back(json{{"command", LineOf(words)},
                             {"refused", "a panel is open: answer it (OK or Cancel) before anything else"}});
        break;
      }
      CatchUp();
    }
    const std::string refused = Execute(words);
    json step{{"command", LineOf(words)}};
    if (!refused.empty()) step["refused"] = refused;
    steps.push_back(std::move(step));
    if (!refused.empty()) break;
  }
  return Answer(std::move(steps));
}

json PageEditor::Move(const std::string& path, bool up) {
  _settled.reset();
  _committed = false;
  json steps = json::array();
  auto refuse = [&](const std::string& why) {
    steps.push_back(json{{"command", up ? "move up" : "move down"}, {"refused", why}});
    return Answer(std::move(steps));
  };
  if (CommandRunning()) return refuse("a panel is open: answer it (OK or Cancel) before anything else");
  CatchUp();
  if (const std::string refused = Execute({"select", path}); !refused.empty()) return refuse(refused);
  steps.push_back(json{{"command", LineOf({"select", path})}});
  OpenSession().MakeCurrent(&_panel);
  const std::vector<std::string> participants = studio::ReorderParticipantsOf(OpenSession());
  const std::string id = studio::LeafId(path);
  if (participants.empty()) return refuse(id + " cannot be reordered");
  if (std::find(participants.begin(), participants.end(), id) == participants.end())
    return refuse(id + " does not take part in reordering");
  std::vector<std::string> order =
      studio::MoveInOrder(participants, id, up ? studio::MoveDirection::Up : studio::MoveDirection::Down);
  if (order.empty()) return refuse(id + (up ? " is already first" : " is already last"));
  order.insert(order.begin(), {"reorder", "order"});
  const std::string refused = Execute(order);
  json step{{"command", LineOf(order)}};
  if (!refused.empty()) step["refused"] = refused;
  steps.push_back(std::move(step));
  return Answer(std::move(steps));
}

json PageEditor::Answer(json steps) {
  // A refused commit put the product back as this page read it: what the other session committed
  // comes in now, so that the next try starts from it.
  const bool refused = _settled && (*_settled)["result"] != "committed";
  if (refused && !CommandRunning()) CatchUp();
  json answer{{"steps", std::move(steps)}, {"running", CommandRunning()}};
  OpenSession().MakeCurrent(&_panel);
  answer["panel"] = _panel.TakeChanges();
  answer["revision"] = OpenSession().Repository()->Revision();
  if (_settled) answer["settled"] = *_settled;
  return answer;
}

std::string PageEditor::Journal() const {
  std::string text = "# Recorded in Zundrel Web on " + _root + " from revision " + std::to_string(_startRevision) +
                     ".\n# zundrel replay runs it again on the product as it was then: on a copy of the repository.\n";
  text += "model " + qor::QuoteWord(_journalUrl + "#" + _root) + "\n";
  for (const std::string& line : _lines)
    text += line + "\n";
  return text;
}

} // namespace zundrel::web
