// Runs journal commands against the platform and the module, one session per model line.
#include "JournalRunner.h"

#include "FrontControls.h"
#include "UserEvents.h"

#include "Platform/ClassDictionary.h"
#include "Platform/DialogEngine.h"
#include "Platform/ModuleLoader.h"
#include "Platform/Reorder.h"
#include "Platform/UiModel.h"

#include "CommandFramework.h"

#include <nlohmann/json.hpp>

namespace zundrel {
namespace {

bool IsUserEvent(Verb verb) {
  switch (verb) {
  case Verb::Type:
  case Verb::Finish:
  case Verb::Click:
  case Verb::Tick:
  case Verb::Untick:
  case Verb::Choose:
  case Verb::Ok:
  case Verb::Cancel:
    return true;
  default:
    return false;
  }
}

std::string JoinClasses(const std::vector<std::string>& classes) {
  std::string joined;
  for (const std::string& name : classes)
    joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

/// The platform's JSON laid out two spaces a level, so that transcripts compare line by line.
std::string LaidOut(const std::string& json) {
  nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(json, nullptr, false);
  if (parsed.is_discarded()) return json;
  return parsed.dump(2);
}

} // namespace

const std::string& LoadModuleOnce() {
  static const std::string failure = [] {
    qor::ModuleLoadResult result = qor::LoadEveryModule();
    return result.ok ? std::string() : "cannot load the modules: " + result.message;
  }();
  return failure;
}

JournalRunner::JournalRunner(std::filesystem::path file, Transcript& transcript, const qor::SessionSettings& settings,
                             WritePolicy writes)
    : _file(std::move(file)), _transcript(transcript), _writes(writes), _startSettings(settings) {}

JournalStatus JournalRunner::Run(const ParsedJournal& journal) {
  // Every save and repository of the journal is found from this one opening of its folder.
  _folder.reset();
  if (_writes == WritePolicy::InsideJournalFolder) {
    std::string error;
    _folder = OpenJournalFolder(_file, error);
    if (!_folder) {
      _transcript.Error(_file.string() + ": " + error);
      return JournalStatus::NotRun;
    }
  }
  if (const std::string refusal = CheckBeforeRunning(journal, _file, _writes, _folder.get()); !refusal.empty()) {
    _transcript.Error(refusal);
    return JournalStatus::NotRun;
  }
  _settings = _startSettings;
  qor::ClearFacts();
  _caused = CausedFacts();
  _review = StrictReview();
  JournalStatus status = JournalStatus::Passed;
  for (const JournalCommand& command : journal.commands) {
    const bool isExpectation = command.verb == Verb::Expect;
    if (!isExpectation) FailStrictly(_review.Unnamed());
    // A new model ends the session before it: what the closing causes belongs to that session.
    if (command.verb == Verb::Model) CloseSession();
    if (!isExpectation) _caused.Begin();
    _details.clear();
    _transcript.Command(command.text);
    std::string error = Execute(command);
    if (error.empty() && !isExpectation) error = CommitStep(command);
    if (!isExpectation) {
      _caused.End();
      _transcript.Facts(_caused.Facts());
      _review.Caused(command, _caused.Facts());
    } else {
      _review.Named(command.expectation);
    }
    for (const std::string& detail : _details)
      _transcript.Detail(detail);
    if (!error.empty()) {
      _transcript.Error(Location(command.line) + ": " + error);
      status = JournalStatus::NotRun;
      break;
    }
  }
  if (status == JournalStatus::Passed) FailStrictly(_review.Unnamed());
  CloseSession();
  if (status == JournalStatus::Passed && _failed) status = JournalStatus::Failed;
  return status;
}

std::string JournalRunner::Execute(const JournalCommand& command) {
  const std::vector<std::string>& words = command.arguments;
  if (IsUserEvent(command.verb)) return MakeUserEvent(command);
  switch (command.verb) {
  case Verb::Model:
    return OpenSession(words[0], command.line);
  case Verb::Locale:
  case Verb::Set:
    // From here on: in the open session and in those opened after it.
    ApplySettingLine(command, _settings);
    if (_session) _session->Settings() = _settings;
    return "";
  case Verb::Save:
    return Save(words[0]);
  case Verb::Reload:
    return Reload();
  case Verb::Show:
    return Show(words[0]);
  case Verb::Select:
    return Select(words);
  case Verb::Edit:
    return Edit();
  case Verb::Publish:
    return CreateAndStart("QORPLMParmPublishSynchroCmd");
  case Verb::Create:
    return CreateAndStart(words[0]);
  case Verb::ReorderValidate:
    ReorderValidate();
    return "";
  case Verb::ReorderAuto:
  case Verb::ReorderOrder:
    ReorderApply(command);
    return "";
  case Verb::Expect:
    Expect(command);
    return "";
  default:
    return "cannot be run here";
  }
}

std::string JournalRunner::OpenSession(const std::string& model, int line) {
  if (const std::string& failure = LoadModuleOnce(); !failure.empty()) return failure;
  std::string error;
  // Taken before anything of the session exists, so that the account covers the product too.
  _account.emplace();
  _session = Session::Open(model, _file.parent_path(), _settings, error, _folder.get());
  if (!_session) return error;
  if (!_author.empty()) _session->SetAuthor(_author);
  _session->MakeCurrent(&_view);
  StartRecording();
  _sessionLine = line;
  _reorder.reset();
  return "";
}

void JournalRunner::CloseSession() {
  if (!_session) return;
  _recording.reset();
  const std::size_t closedFrom = qor::FactCount();
  _session->Close();
  _session.reset();
  const std::vector<std::string> left = _account->Left();
  const std::vector<qor::Fact> facts = qor::FactsSince(closedFrom);
  if (!facts.empty()) {
    _transcript.Note("(session closed)");
    _transcript.Facts(facts);
  }
  FailStrictly(StrictReview::Unnameable(facts, _sessionLine));
  if (left.empty()) return;
  _failed = true;
  const std::string count = left.size() == 1 ? "1 platform object" : std::to_string(left.size()) + " platform objects";
  _transcript.Failure(Location(_sessionLine), "the session opened here left " + count + " alive: " + JoinClasses(left));
}

std::string JournalRunner::Save(const std::string& file) {
  // Judged again: what the links lead to may have changed since the journal was checked; and the
  // save itself resolves its path beneath the folder, so that no change after this leads it out.
  if (std::string refusal = JudgeSave(_file, file, _writes, _folder.get()); !refusal.empty()) return refusal;
  // A version or a revision is only read: nothing of it is written, neither to it nor from it.
  if (_session->Repository() && _session->Repository()->ReadOnly())
    return "cannot save: " + _session->Repository()->ReadOnlyReason();
  std::string error;
  qor::SaveOptions options;
  options.beneath = _folder.get();
  if (!_session->Product().Save(_folder ? std::filesystem::path(file) : Resolve(file), error, nullptr, options))
    return "cannot save: " + error;
  return "";
}

void JournalRunner::StartRecording() {
  _recording.reset();
  if (!_session || !_session->Repository()) return;
  _recording = std::make_unique<qor::ChangeRecording>(_session->Product());
  _recordingFrom = qor::FactCount();
}

namespace {

/// The name a revision gets: the module's command that ended, or the journal's own verb.
std::string CommandName(const JournalCommand& command, const std::vector<qor::Fact>& facts) {
  for (auto fact = facts.rbegin(); fact != facts.rend(); ++fact)
    if (fact->kind == qor::FactKind::CommandEnded) return fact->text;
  if (command.verb == Verb::ReorderAuto || command.verb == Verb::ReorderOrder) return "reorder";
  return SplitWords(command.text).words.front();
}

} // namespace

std::string JournalRunner::CommitStep(const JournalCommand& command) {
  if (!_recording || !QORDialogEngine::Running().empty()) return "";
  const std::vector<qor::Fact> facts = qor::FactsSince(_recordingFrom);
  const qor::ProductChange change = _recording->Finish();
  const qor::CommitOutcome outcome = _session->Commit(change, CommandName(command, facts), facts);
  StartRecording();
  switch (outcome.result) {
  case qor::CommitOutcome::Result::Committed:
    if (outcome.revision != 0) _details.push_back("committed: revision " + std::to_string(outcome.revision));
    return "";
  case qor::CommitOutcome::Result::Refused:
    _details.push_back("commit refused: " + outcome.message);
    return "";
  case qor::CommitOutcome::Result::Failed:
  case qor::CommitOutcome::Result::ReadOnly:
    break;
  }
  return outcome.message;
}

std::string JournalRunner::Reload() {
  if (!_session->Repository()) return "reload needs a product of a repository (model URL#ROOT)";
  if (!QORDialogEngine::Running().empty()) return "cannot reload while a command runs";
  std::string error;
  const qor::ProductChange change = _session->Reload(error);
  if (!error.empty()) return error;
  // What the reload put in place is the repository's already: nothing of it is to commit.
  StartRecording();
  _details.push_back("reloaded: revision " + std::to_string(_session->Repository()->Revision()) + ", " +
                     std::to_string(change.ChangedParameters().size()) + " parameters changed");
  return "";
}

std::string JournalRunner::Show(const std::string& path) {
  if (!_session->Product().Find(path)) return "nothing at '" + path + "' to show";
  const std::string state = _session->Product().ShowParameter(path);
  if (state.empty()) return "'" + path + "' is an object, not a parameter: show takes a parameter's path";
  _details.push_back(LaidOut(state));
  return "";
}

std::string JournalRunner::Select(const std::vector<std::string>& paths) {
  return _session->Select(paths);
}

std::string JournalRunner::Edit() {
  QORCSO& selection = _session->Selection();
  QORPathElement* path =
      QORSysDynamicCast<QORPathElement>(QORPathElement::MetaObject(), selection.GetElement(1), "QORPathElement");
  if (!path) return "nothing is selected to edit";
  path->InitToLeafElement();
  QORBaseUnknown* leaf = path->NextFatherElement();
  const std::string leafPath = QuoteWord(_session->Product().PathOf(leaf));

  QORCommand* command = nullptr;
  qor::RunEvent([&] {
    QORIEdit_var edit(leaf);
    if (!edit) {
      _details.push_back("no edit extension on " + leafPath);
      return;
    }
    command = edit->Activate(path);
    if (!command) _details.push_back("no command to edit " + leafPath);
  });
  if (command) QORDialogEngine::Start(command, _session->Father());
  return "";
}

std::string JournalRunner::CreateAndStart(const std::string& className) {
  QORBaseUnknown* made = nullptr;
  qor::RunEvent([&] { made = qor::CreateByName(className.c_str()); });
  if (!made) return "no command can be created under the name '" + className + "'";
  QORCommand* command = QORSysDynamicCast<QORCommand>(QORCommand::MetaObject(), made, "QORCommand");
  if (!command) {
    made->Release();
    return "'" + className + "' is not a command";
  }
  QORDialogEngine::Start(command, _session->Father());
  return "";
}

// The platform's reorder command records what it answered and applied; the runner keeps the
// validation's answer for `expect reorderable`.
void JournalRunner::ReorderValidate() {
  qor::ReorderValidation validation;
  qor::RunEvent([&] { validation = qor::ReorderValidate(_session->Selection()); });
  _reorder = AnswerOf(validation, _session->Product());
}

void JournalRunner::ReorderApply(const JournalCommand& command) {
  const std::vector<std::string>& words = command.arguments;
  qor::RunEvent([&] {
    if (command.verb == Verb::ReorderAuto) {
      const QORUnicodeString option(words.size() > 1 ? words[1] : std::string());
      qor::ReorderAutomatic(_session->Selection(), QORUnicodeString(words[0]), option);
      return;
    }
    qor::ReorderByIds(_session->Selection(), words);
  });
}

void JournalRunner::Expect(const JournalCommand& command) {
  const std::vector<qor::Fact> caused = _caused.Facts();
  const ExpectationContext context{*_session, caused, _reorder};
  const Verdict verdict = Evaluate(command.expectation, context);
  if (verdict.holds) return;
  _failed = true;
  _transcript.Failure(Location(command.line), command.text, verdict);
}

void JournalRunner::FailStrictly(const std::vector<StrictProblem>& problems) {
  if (_strictness != Strictness::Strict) return;
  for (const StrictProblem& problem : problems) {
    _failed = true;
    _transcript.Failure(Location(problem.line), problem.what);
  }
}

std::string JournalRunner::Location(int line) const {
  return _file.string() + ":" + std::to_string(line);
}

std::filesystem::path JournalRunner::Resolve(const std::string& relative) const {
  return _file.parent_path() / relative;
}

} // namespace zundrel
