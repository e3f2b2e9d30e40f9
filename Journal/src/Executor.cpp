// Runs journal commands against the platform and the module, one session per model line.
#include "Journal/Executor.h"

#include "Journal/UserEvents.h"

#include "Platform/ClassDictionary.h"
#include "Platform/DialogEngine.h"
#include "Platform/Formulas.h"
#include "Platform/JournalWords.h"
#include "Platform/Reorder.h"

#include "CommandFramework.h"

#include <nlohmann/json.hpp>

namespace zundrel {
namespace {

// Runs a checked journal one command at a time against at most one open session. `Start` resets
// the state and refuses a bad journal; each `Step` then goes through `Execute`, which dispatches
// the command, settles what it changed into a commit, and passes the caused facts to the strict
// review, the transcript and the front. Expectations leave the range of caused facts alone, so
// several in a row judge the same command. A recording spans the steps from one settling to the
// next, so a command that waits in a dialog commits once, when nothing runs any more. An error
// stops the journal, whereas a failed expectation only marks it failed.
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

// `model` opens the session itself, and `locale` and `set` also change the settings that later
// sessions open with. The other verbs are answered with "no model is open" before `Dispatch` can
// use a null session.
bool NeedsSession(Verb verb) {
  return verb != Verb::Model && verb != Verb::Locale && verb != Verb::Set;
}

std::string JoinClasses(const std::vector<std::string>& classes) {
  std::string joined;
  for (const std::string& name : classes)
    joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

/// The platform's JSON laid out two spaces a level, so that transcripts compare line by line.
std::string LaidOut(const std::string& json) {
  // The last argument turns exceptions off: text that is not JSON comes back as a discarded value
  // and is then shown as it is.
  nlohmann::ordered_json parsed = nlohmann::ordered_json::parse(json, nullptr, false);
  if (parsed.is_discarded()) return json;
  return parsed.dump(2);
}

/// The name a revision gets: the module's command that ended, or the journal's own verb.
std::string CommandName(const JournalCommand& command, const std::vector<qor::Fact>& facts) {
  // Searched from the end, so that when several commands ended in the stretch the last one names
  // the revision.
  for (auto fact = facts.rbegin(); fact != facts.rend(); ++fact)
    if (fact->kind == qor::FactKind::CommandEnded) return fact->text;
  if (command.verb == Verb::ReorderAuto || command.verb == Verb::ReorderOrder) return "reorder";
  const std::vector<std::string> words = qor::SplitWords(command.text).words;
  return words.empty() ? std::string() : words.front();
}

} // namespace

const qor::ModuleLoadResult& LoadModulesOnce() {
  // Loaded on the first call only. A failure is kept too, so later `model` lines report the same
  // message without another attempt.
  static const qor::ModuleLoadResult result = qor::LoadEveryModule();
  return result;
}

JournalExecutor::JournalExecutor(std::filesystem::path file, JournalFront& front, const qor::SessionSettings& settings,
                                 WritePolicy writes)
    : _file(std::move(file)), _front(front), _writes(writes), _startSettings(settings), _settings(settings) {}

JournalExecutor::~JournalExecutor() {
  // Closing an open session still calls the front and may write to the transcript, so both must
  // outlive the executor.
  CloseSession();
}

JournalStatus JournalExecutor::Run(const ParsedJournal& journal) {
  if (!Start(journal).empty()) return Status();
  while (!AtEnd())
    Step();
  // Must come before `Status`: objects left alive or strict problems found at closing can still
  // fail the journal.
  CloseSession();
  return Status();
}

std::string JournalExecutor::Start(const ParsedJournal& journal) {
  // First, because closing an earlier journal's session can set `_failed`, which is reset below.
  CloseSession();
  _commands.clear();
  _next = 0;
  _failed = false;
  _failedExpectations = 0;
  // Stays true until the checks pass, so that a refused journal answers NotRun.
  _stopped = true;
  // Every save and repository of the journal is found from this one opening of its folder.
  _folder.reset();
  std::string refusal;
  if (_writes == WritePolicy::InsideJournalFolder) {
    std::string error;
    _folder = OpenJournalFolder(_file, error);
    if (!_folder) refusal = _file.string() + ": " + error;
  }
  if (refusal.empty()) refusal = CheckBeforeRunning(journal, _file, _writes, _folder.get());
  if (!refusal.empty()) {
    if (_transcript) _transcript->Error(refusal);
    return refusal;
  }
  _stopped = false;
  _commands = journal.commands;
  // Undoes the `locale` and `set` lines of a journal run before on this executor.
  _settings = _startSettings;
  // The caused range is kept as positions in the fact record, so the two are reset together.
  qor::ClearFacts();
  _caused = CausedFacts();
  _review = StrictReview();
  _reorder.reset();
  return "";
}

StepReport JournalExecutor::Step() {
  if (AtEnd()) return StepReport{};
  StepReport report = Execute(_commands[_next++]);
  // What the last command caused is left for no expectation to name.
  if (AtEnd() && !_stopped) FailStrictly(_review.Unnamed());
  return report;
}

StepReport JournalExecutor::Execute(const JournalCommand& command) {
  const bool isExpectation = command.verb == Verb::Expect;
  if (!isExpectation) FailStrictly(_review.Unnamed());
  // A new model ends the session before it: what the closing causes belongs to that session.
  if (command.verb == Verb::Model) CloseSession();
  StepReport report;
  // Borrowed from the executor's own commands: the pointer holds only until the next `Start`
  // clears them.
  report.command = &command;
  if (_transcript) _transcript->Command(command.text);
  if (!isExpectation) _caused.Begin();
  _stepFrom = qor::FactCount();
  std::string error = !_session && NeedsSession(command.verb) ? "no model is open" : Dispatch(command, report);
  // The session is tested after the dispatch, since a `model` line has only just opened it. After
  // an error nothing is settled; the step's facts are only added to the stretch.
  if (!isExpectation && _session) {
    if (error.empty())
      error = Settle(command, report);
    else
      KeepStepFacts();
  }
  if (!isExpectation) {
    // Ends after the settling, so that facts recorded during the commit count as caused by this
    // command.
    _caused.End();
    report.facts = _caused.Facts();
    _review.Caused(command, report.facts);
  } else {
    _review.Named(command.expectation);
  }
  if (!error.empty()) {
    report.error = error;
    _stopped = true;
  }
  Write(report);
  _front.Stepped(report);
  return report;
}

void JournalExecutor::Write(const StepReport& report) {
  if (!_transcript) return;
  _transcript->Facts(report.facts);
  for (const std::string& detail : report.details)
    _transcript->Detail(detail);
  if (report.failed) _transcript->Failure(Location(report.command->line), report.command->text, *report.failed);
  if (report.Stopped()) _transcript->Error(Location(report.command->line) + ": " + report.error);
}

std::string JournalExecutor::Dispatch(const JournalCommand& command, StepReport& report) {
  // The indexes into `words` below rely on the parser having checked each command's words; they
  // are not checked again here.
  const std::vector<std::string>& words = command.arguments;
  if (IsUserEvent(command.verb)) return MakeUserEvent(command);
  switch (command.verb) {
  case Verb::Model:
    return Open(words[0], command.line);
  case Verb::Locale:
  case Verb::Set:
    // From here on: in the open session and in those opened after it.
    ApplySettingLine(command, _settings);
    if (_session) _session->Settings() = _settings;
    return "";
  case Verb::Save:
    return Save(words[0]);
  case Verb::Reload:
    return Reload(report);
  case Verb::Show:
    return Show(words[0], report);
  case Verb::Select:
    return _session->Select(words);
  case Verb::Edit:
    return Edit(report);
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
  case Verb::Formula:
    return Formula(words[0], words[1]);
  case Verb::Recompute:
    return Recompute(report);
  case Verb::Expect:
    Expect(command, report);
    return "";
  default:
    return "cannot be run here";
  }
}

// ---- Sessions ----

std::string JournalExecutor::Open(const std::string& model, int line) {
  if (const qor::ModuleLoadResult& modules = LoadModulesOnce(); !modules.ok)
    return "cannot load the modules: " + modules.message;
  std::string error;
  // Taken before anything of the session exists, so that the account covers the product too.
  _account.emplace();
  _session = Session::Open(model, _file.parent_path(), _settings, error, _folder.get());
  if (!_session) return error;
  if (!_author.empty()) _session->SetAuthor(_author);
  _session->MakeCurrent(_front.View());
  _sessionLine = line;
  // A validation's answer belongs to the model it ran on, so the new session starts without one.
  _reorder.reset();
  // Only now, so that nothing done while loading and making current counts as a change to commit.
  StartRecording();
  _front.Opened(*_session);
  return "";
}

ClosedSession JournalExecutor::CloseSession() {
  ClosedSession closed;
  if (!_session) return closed;
  // The order matters: the front hears of it while the session still exists, the recording goes
  // before the product it watches, and the account is read only after the session is destroyed, so
  // that what it lists has truly outlived it.
  _front.Closing(*_session);
  _recording.reset();
  const std::size_t closedFrom = qor::FactCount();
  _session->Close();
  _session.reset();
  if (_account) closed.left = _account->Left();
  _account.reset();
  closed.facts = qor::FactsSince(closedFrom);
  if (_transcript && !closed.facts.empty()) {
    _transcript->Note("(session closed)");
    _transcript->Facts(closed.facts);
  }
  FailStrictly(StrictReview::Unnameable(closed.facts, _sessionLine));
  if (closed.left.empty()) return closed;
  // Objects left alive fail the journal whatever the strictness, unlike the check failures passed
  // to `FailStrictly` above.
  _failed = true;
  const std::string count =
      closed.left.size() == 1 ? "1 platform object" : std::to_string(closed.left.size()) + " platform objects";
  if (_transcript)
    _transcript->Failure(Location(_sessionLine),
                         "the session opened here left " + count + " alive: " + JoinClasses(closed.left));
  return closed;
}

std::unique_ptr<Session> JournalExecutor::TakeSession() {
  // The session goes to the caller still open. The recording on its product is dropped first, and
  // so is the account, which could only list a living session's objects as left over. Afterwards
  // `_session` is null, and commands that need one are refused until the next `model` or `Adopt`.
  _recording.reset();
  _account.reset();
  return std::move(_session);
}

std::string JournalExecutor::Adopt(std::unique_ptr<Session> session) {
  // Closes the current session even when `session` is null. If the modules then fail to load, the
  // given session is destroyed on return, which closes it.
  CloseSession();
  if (!session) return "";
  // The module's commands are what the lines run: a session opened elsewhere may be the process's
  // first.
  if (const qor::ModuleLoadResult& modules = LoadModulesOnce(); !modules.ok)
    return "cannot load the modules: " + modules.message;
  _session = std::move(session);
  if (!_author.empty()) _session->SetAuthor(_author);
  _session->MakeCurrent(_front.View());
  _sessionLine = 0;
  _reorder.reset();
  StartRecording();
  _front.Opened(*_session);
  return "";
}

std::string JournalExecutor::Save(const std::string& file) {
  // Judged again: what the links lead to may have changed since the journal was checked; and the
  // save itself resolves its path beneath the folder, so that no change after this leads it out.
  if (std::string refusal = JudgeSave(_file, file, _writes, _folder.get()); !refusal.empty()) return refusal;
  // A version or a revision is only read: nothing of it is written, neither to it nor from it.
  if (_session->Repository() && _session->Repository()->ReadOnly())
    return "cannot save: " + _session->Repository()->ReadOnlyReason();
  std::string error;
  qor::SaveOptions options;
  options.beneath = _folder.get();
  // With an opened folder the path stays relative, to be resolved beneath it. Otherwise it is
  // joined to the journal's directory: `out/a` for a journal in `/j` gives `/j/out/a`, while an
  // absolute path replaces the directory altogether.
  const std::filesystem::path target = _folder ? std::filesystem::path(file) : _file.parent_path() / file;
  if (!_session->Product().Save(target, error, nullptr, options)) return "cannot save: " + error;
  return "";
}

// ---- Repositories ----

void JournalExecutor::StartRecording() {
  // Begins a new stretch: an empty list of facts, a mark at the present end of the fact record,
  // and the selection as it is before the next change.
  _recording = std::make_unique<qor::ChangeRecording>(_session->Product());
  _stretchFacts.clear();
  _stepFrom = qor::FactCount();
  _selectionBefore = _session->SelectedPaths();
}

void JournalExecutor::KeepStepFacts() {
  if (!_recording) return;
  std::vector<qor::Fact> step = qor::FactsSince(_stepFrom);
  _stretchFacts.insert(_stretchFacts.end(), std::make_move_iterator(step.begin()), std::make_move_iterator(step.end()));
  // Moves the mark past what was just taken, so that a second call in the same step adds no fact
  // twice.
  _stepFrom = qor::FactCount();
}

std::string JournalExecutor::Settle(const JournalCommand& command, StepReport& report) {
  if (!_recording) return "";
  // A command still waits for its user: its changes stay in the recording and its facts in the
  // stretch, so that a `create`, some `type` lines and an `ok` settle together as one change.
  if (!QORDialogEngine::Running().empty()) {
    KeepStepFacts();
    return "";
  }
  SettledChange settled{SettledChange::Kind::Made, _recording->Finish(), {}, std::move(_selectionBefore), 0, {}};
  // Nothing changed, so nothing is committed and the front is not told; the facts of the stretch
  // are dropped with it.
  if (settled.change.IsEmpty()) {
    StartRecording();
    return "";
  }
  KeepStepFacts();
  // Moved out before `StartRecording`, which clears the stretch; the name and the commit below
  // both need these facts.
  const std::vector<qor::Fact> facts = std::move(_stretchFacts);
  StartRecording();
  settled.command = CommandName(command, facts);
  const qor::CommitOutcome outcome = _session->CommitCommand(settled.change, settled.command, facts);
  std::string error;
  switch (outcome.result) {
  case qor::CommitOutcome::Result::Committed:
    // Revision 0 means nothing was written, as for a model file without a repository; the front
    // still gets the change.
    if (outcome.revision != 0) report.details.push_back("committed: revision " + std::to_string(outcome.revision));
    settled.revision = outcome.revision;
    break;
  // A refused commit leaves `error` empty, so the journal goes on and its expectations can look at
  // the result. A failed or read-only one sets it, and `Execute` then stops the journal.
  case qor::CommitOutcome::Result::Refused:
    settled.kind = SettledChange::Kind::Refused;
    settled.refusal = outcome.message;
    report.details.push_back("commit refused: " + outcome.message);
    break;
  case qor::CommitOutcome::Result::Failed:
  case qor::CommitOutcome::Result::ReadOnly:
    settled.kind = SettledChange::Kind::Refused;
    settled.refusal = outcome.message;
    error = outcome.message;
    break;
  }
  _front.Changed(std::move(settled));
  return error;
}

std::string JournalExecutor::Reload(StepReport& report) {
  if (!_session->Repository()) return "reload needs a product of a repository (model URL#ROOT)";
  // A running command may have changes not yet settled, and the recording that holds them is
  // replaced further down.
  if (!QORDialogEngine::Running().empty()) return "cannot reload while a command runs";
  std::string error;
  SettledChange brought{
      SettledChange::Kind::Brought, _session->Reload(error), "reload", _session->SelectedPaths(), 0, {}};
  if (!error.empty()) return error;
  // What the reload put in place is the repository's already: nothing of it is to commit.
  StartRecording();
  report.details.push_back("reloaded: revision " + std::to_string(_session->Repository()->Revision()) + ", " +
                           std::to_string(brought.change.ChangedParameters().size()) + " parameters changed");
  if (!brought.change.IsEmpty()) _front.Changed(std::move(brought));
  return "";
}

// ---- Commands ----

std::string JournalExecutor::Show(const std::string& path, StepReport& report) {
  if (!_session->Product().Find(path)) return "nothing at '" + path + "' to show";
  // An empty answer at a path that `Find` knows means an object rather than a parameter; hence the
  // two different messages.
  const std::string state = _session->Product().ShowParameter(path);
  if (state.empty()) return "'" + path + "' is an object, not a parameter: show takes a parameter's path";
  report.details.push_back(LaidOut(state));
  return "";
}

// A refused formula raises its error and the journal goes on; only a path that names no parameter
// cannot be run.
std::string JournalExecutor::Formula(const std::string& path, const std::string& text) {
  if (!QORDialogEngine::Running().empty()) return "cannot change a formula while a command runs";
  const qor::Product& product = _session->Product();
  if (!product.Find(path)) return "no parameter at '" + path + "' to give a formula";
  if (product.ShowParameter(path).empty())
    return "'" + path + "' is an object, not a parameter: a formula is a parameter's";
  // The word `none` removes the formula, matching how `expect param` reads a parameter without
  // one.
  if (text == "none") {
    qor::RemoveFormula(_session->Product(), path);
    return "";
  }
  qor::SetFormula(_session->Product(), path, text);
  return "";
}

std::string JournalExecutor::Recompute(StepReport& report) {
  if (!QORDialogEngine::Running().empty()) return "cannot recompute while a command runs";
  const std::size_t written = qor::RecomputeAll(_session->Product());
  // Counted after the recomputation, so these are the marks that remain. One value written and two
  // marks give "recomputed: 1 value written, 2 formulas marked left as they are".
  const std::size_t marked = qor::FormulaProblems(_session->Product()).size();
  std::string detail = "recomputed: " + std::to_string(written) + (written == 1 ? " value" : " values") + " written";
  if (marked > 0)
    detail += ", " + std::to_string(marked) + (marked == 1 ? " formula" : " formulas") + " marked left as they are";
  report.details.push_back(detail);
  return "";
}

std::string JournalExecutor::Edit(StepReport& report) {
  // Only element 1 of the selection is edited, however many are selected.
  QORCSO& selection = _session->Selection();
  QORPathElement* path =
      QORSysDynamicCast<QORPathElement>(QORPathElement::MetaObject(), selection.GetElement(1), "QORPathElement");
  if (!path) return "nothing is selected to edit";
  // Sets the walk to the leaf, so that the next call answers the leaf itself and not one of its
  // fathers.
  path->InitToLeafElement();
  QORBaseUnknown* leaf = path->NextFatherElement();
  const std::string leafPath = qor::QuoteWord(_session->Product().PathOf(leaf));

  QORCommand* command = nullptr;
  qor::RunEvent([&] {
    QORIEdit_var edit(leaf);
    // A missing extension or command is only a detail of the step: the journal goes on, and the
    // lines after it can still expect something about it. Only an empty selection is an error.
    if (!edit) {
      report.details.push_back("no edit extension on " + leafPath);
      return;
    }
    command = edit->Activate(path);
    if (!command) report.details.push_back("no command to edit " + leafPath);
  });
  if (command) QORDialogEngine::Start(command, _session->Father());
  return "";
}

std::string JournalExecutor::CreateAndStart(const std::string& className) {
  QORBaseUnknown* made = nullptr;
  qor::RunEvent([&] { made = qor::CreateByName(className.c_str()); });
  if (!made) return "no command can be created under the name '" + className + "'";
  QORCommand* command = QORSysDynamicCast<QORCommand>(QORCommand::MetaObject(), made, "QORCommand");
  if (!command) {
    // Creation handed over a reference that no command will take, so it is given back here;
    // otherwise the object would show up among those the session left alive.
    made->Release();
    return "'" + className + "' is not a command";
  }
  QORDialogEngine::Start(command, _session->Father());
  return "";
}

// The platform's reorder command records what it answered and applied; the executor keeps the
// validation's answer for `expect reorderable`.
void JournalExecutor::ReorderValidate() {
  qor::ReorderValidation validation;
  qor::RunEvent([&] { validation = qor::ReorderValidate(_session->Selection()); });
  // Turned into a path and a type at once, so that later expectations compare the answer as it was
  // when the validation ran.
  _reorder = AnswerOf(validation, _session->Product());
}

void JournalExecutor::ReorderApply(const JournalCommand& command) {
  const std::vector<std::string>& words = command.arguments;
  qor::RunEvent([&] {
    if (command.verb == Verb::ReorderAuto) {
      // The second word is optional; without it the option is passed as an empty string.
      const QORUnicodeString option(words.size() > 1 ? words[1] : std::string());
      qor::ReorderAutomatic(_session->Selection(), QORUnicodeString(words[0]), option);
      return;
    }
    qor::ReorderByIds(_session->Selection(), words);
  });
}

// ---- Expectations ----

void JournalExecutor::Expect(const JournalCommand& command, StepReport& report) {
  const std::vector<qor::Fact> caused = _caused.Facts();
  // The context only refers to the facts, so `caused` has to be a named local that lives through
  // `Evaluate`.
  const ExpectationContext context{*_session, caused, _reorder};
  Verdict verdict = Evaluate(command.expectation, context);
  if (verdict.holds) return;
  // The journal is marked failed but not stopped, so one run reports every expectation it reaches
  // that does not hold.
  _failed = true;
  ++_failedExpectations;
  report.failed = std::move(verdict);
}

void JournalExecutor::FailStrictly(const std::vector<StrictProblem>& problems) {
  // A lenient replay drops the problems here, so callers pass them on without asking. A strict one
  // fails the journal but neither stops it nor adds to `_failedExpectations`.
  if (_strictness != Strictness::Strict) return;
  for (const StrictProblem& problem : problems) {
    _failed = true;
    if (_transcript) _transcript->Failure(Location(problem.line), problem.what);
  }
}

JournalStatus JournalExecutor::Status() const {
  // Being stopped outweighs failing: a journal with failed expectations that then meets an error
  // is NotRun, not Failed.
  if (_stopped) return JournalStatus::NotRun;
  return _failed ? JournalStatus::Failed : JournalStatus::Passed;
}

std::string JournalExecutor::Location(int line) const {
  return _file.string() + ":" + std::to_string(line);
}

} // namespace zundrel
