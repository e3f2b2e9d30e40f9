// What the studio's window asks for, in one place.
#include "StudioController.h"

#include "RecordedChecks.h"

#include "Exchange/ParameterSummary.h"

#include "Journal/JournalSyntax.h"
#include "Journal/UserEvents.h"

#include <QFileInfo>

#include <algorithm>
#include <optional>

namespace studio {

using zundrel::ListPublications;
using zundrel::ObjectDisplayName;
using zundrel::ParameterSummary;
using zundrel::PublicationSummary;
using zundrel::SummarizeNode;

namespace {

// Carries out the window's requests on one session and keeps the undo history, the journal and the
// repository in step with it. StartCommand starts a command, OnUserEvent passes on what the user
// does in it, and FollowCommand settles it once it has ended: commit, signals, then the undo step.
// BeginStep and EndStep gather several commands into one revision and one undo step, while a trial
// is taken back whole. A refused commit is reported and signalled, and leaves no new step in the
// history.
QString ToQt(const std::string& text) {
  return QString::fromStdString(text);
}

// Searches from the end, so the newest fact of the kind wins. The pointer goes into the caller's
// vector and is good as long as that vector is unchanged; null means there is no such fact.
const qor::Fact* LastFact(const std::vector<qor::Fact>& facts, qor::FactKind kind) {
  for (auto fact = facts.rbegin(); fact != facts.rend(); ++fact) {
    if (fact->kind == kind) return &*fact;
  }
  return nullptr;
}

} // namespace

StudioController::StudioController(QObject* parent) : QObject(parent) {}

StudioController::~StudioController() {
  _recorder.Stop();
}

void StudioController::Report(const QString& status) {
  _status = status;
  emit statusChanged(status);
}

// The first selected path stands for the whole selection in labels and messages; with nothing
// selected the result is empty.
QString StudioController::Subject() const {
  const std::vector<std::string>& selection = _session.GetSelection();
  return selection.empty() ? QString() : ToQt(LeafId(selection.front()));
}

// ---- Files ----

void StudioController::RecordModel() {
  // Tested first so that the text of the whole model is not built when no journal would take it.
  if (!_recorder.IsRecording()) return;
  // The journal starts from a copy of the model as it is now, beside the journal: the user's own
  // file may be saved over later, and a replay must start from what this session started from.
  std::string error;
  if (!_recorder.RecordModelText(_session.ModelText(), error)) Report(ToQt(error));
  // Written after the model, because a replay can select a path only in a model it already has.
  _recorder.RecordSelection(_session.GetSelection());
}

bool StudioController::Open(const QString& file, QString& error) {
  std::string message;
  if (!_session.Open(file.toStdString(), message)) {
    error = ToQt(message);
    return false;
  }
  Opened(file);
  return true;
}

// For a product that was loaded elsewhere: ownership passes to the session, and from there it goes
// the same way as one read by Open.
void StudioController::Adopt(std::unique_ptr<qor::Product> product, const QString& file) {
  _session.Adopt(std::move(product), file.toStdString());
  Opened(file);
}

bool StudioController::OpenRepository(const QString& product, QString& error) {
  std::string message;
  // Parsing, opening and loading run one after the other, each only if the last one gave a result.
  // Any failure ends in a null `loaded`, with the reason in `message`, and the product shown
  // before stays as it was.
  std::optional<qor::ProductAddress> address = qor::ParseProductUrl(product.toStdString(), ".", message);
  std::shared_ptr<qor::Repository> repository =
      address ? qor::Repository::Open(address->repository, qor::Repository::OpenMode::Existing, message) : nullptr;
  std::unique_ptr<qor::RepositoryProduct> hold;
  std::unique_ptr<qor::Product> loaded = repository ? repository->Load(*address, hold, message) : nullptr;
  if (!loaded) {
    error = ToQt(message);
    return false;
  }
  AdoptFromRepository(std::move(loaded), std::move(hold));
  return true;
}

void StudioController::AdoptFromRepository(std::unique_ptr<qor::Product> product,
                                           std::unique_ptr<qor::RepositoryProduct> hold) {
  // The session takes the product before anything else, since RecordModel and the receivers of the
  // signals read it from there. The undo steps and the refused edit belong to the former product
  // and are dropped before anyone is told. `hold` must not be null: the report at the end reads
  // the address and the revision from it.
  _session.AdoptFromRepository(std::move(product), std::move(hold));
  _history.Clear();
  _refusedEdit.reset();
  RecordModel();
  emit productReplaced();
  emit stateChanged();
  const qor::RepositoryProduct* repository = _session.Repository();
  Report(tr("Opened %1 at revision %2.").arg(ToQt(repository->Shown())).arg(repository->Revision()));
}

void StudioController::RefreshFromRepository() {
  // While a command runs, nothing is reloaded under it. The held revision then stays behind the
  // stored one, so a later call still brings the commits in.
  if (!_session.Repository() || _session.IsCommandRunning()) return;
  const std::int64_t before = _session.Repository()->Revision();
  std::string error;
  qor::ProductChange change = _session.Reload(error);
  if (!error.empty()) {
    Report(ToQt(error));
    return;
  }
  // A call that found nothing new stays silent. When the revision did move, the change may still
  // be empty; then the rows are left alone, and just the state and the status are renewed.
  if (_session.Repository()->Revision() == before) return;
  // What others changed is no step of this user's: undo never takes it back.
  if (!change.IsEmpty()) emit modelChanged(change);
  emit stateChanged();
  Report(tr("Brought in revision %1 from the repository.").arg(_session.Repository()->Revision()));
}

// Works in the repository's store, not on the open model. The revert is itself a new revision,
// which then comes in through RefreshFromRepository like a commit of another session, and so makes
// no undo step. Reverting 7 while the newest is 12 would typically report "Revision 7 reverted as
// revision 13".
qor::CommitOutcome StudioController::Revert(std::int64_t revision) {
  qor::RepositoryProduct* repository = _session.Repository();
  if (!repository)
    return qor::CommitOutcome{qor::CommitOutcome::Result::Failed, 0, tr("No repository is open.").toStdString()};
  // An empty author is the repository's default: the user name on SQLite, the login on PostgreSQL.
  qor::CommitOutcome outcome =
      repository->Store().Revert(repository->Address(), revision, _session.GetSession()->Author());
  if (!outcome.Committed()) {
    Report(ToQt(outcome.message));
    emit commitRefused(ToQt(outcome.message));
    return outcome;
  }
  RefreshFromRepository();
  // Comes after the refresh because that reports too, and the last report is the status that
  // stays.
  Report(tr("Revision %1 reverted as revision %2.").arg(revision).arg(outcome.revision));
  return outcome;
}

std::string StudioController::RevisionCommand(const EndedCommand& ended) {
  // The class a command was started as may be a generic one of the platform: the module's command
  // names itself when it ends, as the runner's revisions are named.
  const qor::Fact* named = LastFact(ended.facts, qor::FactKind::CommandEnded);
  // The newest CommandEnded fact gives the name; when there is none, or its text is empty, the
  // class the command was started as serves.
  return named && !named->text.empty() ? named->text : ended.commandName;
}

// False means that the refusal has already been reported and signalled, so callers have just the
// rows to renew. `change` is handed on as a modifiable reference; callers go on with it as the
// session left it.
bool StudioController::CommitCommand(qor::ProductChange& change, const std::string& command,
                                     const std::vector<qor::Fact>& facts, const std::string& action) {
  const qor::CommitOutcome outcome = _session.CommitCommand(change, command, facts, action);
  if (outcome.Committed()) return true;
  Report(ToQt(outcome.message));
  emit commitRefused(ToQt(outcome.message));
  return false;
}

// `putBack` names the side of the change the model returns to when the commit is refused. A
// reorder or a redo has just moved the model to the After side, so they pass Before; an undo has
// moved it to Before, so it passes After.
bool StudioController::CommitChange(const qor::ProductChange& change, const std::string& command,
                                    const std::vector<qor::Fact>& facts, zundrel::Session::PutBack putBack,
                                    const std::string& action) {
  const qor::CommitOutcome outcome = _session.Commit(change, command, facts, putBack, action);
  if (outcome.Committed()) return true;
  Report(ToQt(outcome.message));
  emit commitRefused(ToQt(outcome.message));
  return false;
}

// The common end of Open and Adopt; the session must hold the new product by now. productReplaced
// goes out ahead of stateChanged, so views are rebuilt for the new product before they are asked
// to refresh.
void StudioController::Opened(const QString& file) {
  _history.Clear();
  _refusedEdit.reset();
  RecordModel();
  emit productReplaced();
  emit stateChanged();
  Report(tr("Opened %1.").arg(QFileInfo(file).fileName()));
}

bool StudioController::IsModified() const {
  // A product of a repository is in it as soon as each command ends.
  return _session.HasProduct() && !_session.Repository() && _history.IsModified();
}

bool StudioController::Save(QString& error) {
  if (_session.GetFile().empty()) {
    error = tr("The product has no file yet.");
    return false;
  }
  return SaveAs(ToQt(_session.GetFile().string()), error);
}

bool StudioController::SaveAs(const QString& file, QString& error) {
  std::string message;
  if (!_session.SaveAs(file.toStdString(), message)) {
    error = ToQt(message);
    return false;
  }
  SavedAs(file);
  return true;
}

void StudioController::SavedAs(const QString& file) {
  // Separate from SaveAs so that a file written by other means can be noted as well. The history
  // is marked before the signal, so that a receiver asking IsModified gets the new answer.
  _session.SavedAs(file.toStdString());
  _history.MarkSaved();
  emit stateChanged();
  Report(tr("Saved %1.").arg(QFileInfo(file).fileName()));
}

// ---- A journal replayed in the window ----

void StudioController::ShowReplayed(zundrel::Session& session, const std::filesystem::path& copiedFrom) {
  // The session stays the caller's: it is borrowed here until LetGoOfReplayed gives it up or
  // KeepReplayed takes it over. Unlike Opened, this writes nothing to the journal recorder.
  _session.Borrow(session, copiedFrom);
  _history.Clear();
  // A copy is in no file yet.
  if (!_session.Repository()) _history.ForgetSaved();
  _refusedEdit.reset();
  emit productReplaced();
  emit stateChanged();
  const qor::RepositoryProduct* repository = _session.Repository();
  Report(repository ? tr("Opened %1 at revision %2.").arg(ToQt(repository->Shown())).arg(repository->Revision())
                    : tr("Opened %1.").arg(QFileInfo(ToQt(copiedFrom.string())).fileName()));
}

void StudioController::LetGoOfReplayed() {
  // Releases the borrowed session before the signals, so that the receivers no longer find it. The
  // steps go with it, as they hold changes to its product.
  _session.LetGo();
  _history.Clear();
  _refusedEdit.reset();
  emit productReplaced();
  emit stateChanged();
}

// The replay has made and settled the change already, so nothing is committed here: the rows are
// told, and a change of kind Made becomes an undo step. The signal comes first because the step
// then takes the change by move. An empty label falls back on the command's own name.
void StudioController::FollowReplayed(zundrel::SettledChange settled, const QString& label) {
  emit modelChanged(settled.change);
  if (settled.kind == zundrel::SettledChange::Kind::Made)
    RecordStep(UndoStep{label.isEmpty() ? std::move(settled.command) : label.toStdString(), std::move(settled.change),
                        std::move(settled.selectionBefore), _session.GetSelection()});
  emit stateChanged();
}

void StudioController::ReplayedStep() {
  // A step of the replay can change the settings of its session; they are copied so that the
  // window's settings agree with what is shown.
  if (const zundrel::Session* open = _session.GetSession()) _session.SetSettings(open->Settings());
  emit stateChanged();
}

void StudioController::KeepReplayed(std::unique_ptr<zundrel::Session> session) {
  // A command the replay left open is ended before the session changes from borrowed to owned.
  if (_session.IsCommandRunning()) _session.EndCommands();
  _session.Keep(std::move(session));
  emit stateChanged();
}

// ---- Selection and commands ----

std::string StudioController::Select(const std::vector<std::string>& paths) {
  std::string missing = _session.Select(paths);
  // The journal gets the selection the session now holds, not the paths asked for, which may
  // include missing ones.
  _recorder.RecordSelection(_session.GetSelection());
  emit stateChanged();
  return missing;
}

StartOutcome StudioController::StartCommand(const std::function<StartOutcome()>& start,
                                            const std::vector<std::string>& words, const QString& label) {
  // A version or a revision never changes: no command starts on it, and the refusal says how to
  // branch it.
  if (const qor::RepositoryProduct* repository = _session.Repository(); repository && repository->ReadOnly()) {
    const QString reason = tr("Cannot %1: %2").arg(label, ToQt(repository->ReadOnlyReason()));
    Report(reason);
    emit commitRefused(reason);
    return StartOutcome{StartResult::ReadOnly, {}};
  }
  bool runnable = _session.HasProduct() && !_session.IsCommandRunning();
  // Written before `start` runs, so that the command stands in the journal ahead of the events
  // that answer it. Without a product, or while another command runs, the words are left out.
  if (runnable) _recorder.RecordCommand(words);
  _runningLabel = label;
  _typed.clear();
  // What the subject showed before, to say afterwards what changed in its own terms.
  _subjectBefore = runnable ? SummarizeSubject() : ParameterSummary();
  StartOutcome outcome = start();
  if (outcome.result != StartResult::Started) {
    Report(DescribeStartFailure(outcome));
    emit stateChanged();
    return outcome;
  }
  Report(tr("%1: running.").arg(label));
  // A command that needs no input may have ended inside `start` already, and is settled here. For
  // one that still waits this does no more than emit stateChanged.
  FollowCommand();
  return outcome;
}

// Must be asked before the command runs, as it names the subject selected at that moment. The
// label serves the status, the undo list and the repository alike. Automatic reordering by
// {"Title"} gives "Sort by title", by any other attribute "Reorder"; a verb without a label gives
// an empty string, which FollowReplayed replaces by the command's name.
QString StudioController::CommandLabel(zundrel::Verb verb, const std::vector<std::string>& arguments) const {
  switch (verb) {
  case zundrel::Verb::Edit:
    return tr("Edit %1").arg(Subject());
  case zundrel::Verb::Publish:
    return tr("Publish %1").arg(Subject());
  case zundrel::Verb::Create:
    return arguments.empty() ? QString() : ToQt(arguments.front());
  case zundrel::Verb::ReorderAuto:
    if (arguments.size() == 1 && arguments.front() == "Title") return tr("Sort by title");
    return tr("Reorder");
  case zundrel::Verb::ReorderOrder:
    return tr("Reorder");
  default:
    return QString();
  }
}

StartOutcome StudioController::Edit() {
  // Tested before StartCommand, so that an edit of nothing leaves no word in the journal.
  if (_session.GetSelection().empty()) {
    Report(tr("Select a parameter to edit."));
    return StartOutcome{StartResult::NothingSelected, {}};
  }
  return StartCommand([this] { return _session.StartEdit(); }, {"edit"}, CommandLabel(zundrel::Verb::Edit, {}));
}

StartOutcome StudioController::Publish() {
  return StartCommand([this] { return _session.StartPublish(); }, {"publish"},
                      CommandLabel(zundrel::Verb::Publish, {}));
}

StartOutcome StudioController::Create(const std::string& className) {
  // Capturing the name by reference is sound because StartCommand calls the function before it
  // returns and does not keep it.
  return StartCommand([this, &className] { return _session.StartCreated(className); }, {"create", className},
                      CommandLabel(zundrel::Verb::Create, {className}));
}

// Several texts use `_runningLabel`, so it has to be set before the failure is described, as
// StartCommand does ahead of `start`.
QString StudioController::DescribeStartFailure(const StartOutcome& outcome) const {
  switch (outcome.result) {
  case StartResult::Started:
    return QString();
  case StartResult::NoProduct:
    return tr("No product is open.");
  case StartResult::NothingSelected:
    return tr("Nothing is selected.");
  case StartResult::CommandRunning:
    return tr("A command is already running.");
  case StartResult::NoEditExtension:
    return tr("%1 cannot be edited.").arg(Subject());
  case StartResult::NoCommand:
    return tr("%1: the module gave no command.").arg(_runningLabel);
  case StartResult::NotACommand:
    return tr("%1 is not a command.").arg(_runningLabel);
  case StartResult::ReadOnly:
    return tr("%1: the product shown is read-only.").arg(_runningLabel);
  }
  return QString();
}

void StudioController::OnUserEvent(const UserEvent& event) {
  _recorder.RecordEvent(event);
  if (event.kind == UserEventKind::Type) {
    // One text is kept for each control, the last: "1" and then "12" typed in the same field leave
    // "12". Erasing and appending also puts the fields in the order in which they were last typed
    // in.
    std::erase_if(_typed, [&event](const UserEvent& typed) { return typed.control == event.control; });
    _typed.push_back(event);
  }
  FollowCommand();
}

StartOutcome StudioController::ApplyAgain() {
  if (!CanApplyAgain()) return StartOutcome{StartResult::NoCommand, {}};
  // Taken out of the member before anything runs, because the edit started below goes through
  // FollowCommand, which writes `_refusedEdit` again if this attempt is refused too.
  const RefusedEdit refused = std::move(*_refusedEdit);
  _refusedEdit.reset();
  if (const std::string missing = Select(refused.selection); !missing.empty()) {
    Report(ToQt(missing));
    emit stateChanged();
    return StartOutcome{StartResult::NothingSelected, {}};
  }
  const StartOutcome outcome = Edit();
  for (const UserEvent& typed : refused.typed) {
    // A field may end the command as it is finished; the texts that remain then have no panel to
    // go to.
    if (!_session.IsCommandRunning()) break;
    // Each text is sent as a pair, Type and then Finish on the same control, as when a user types
    // and leaves the field. No button is pressed, so a command still open after the loop waits for
    // the user to confirm it.
    for (const UserEvent& event : {typed, UserEvent{UserEventKind::Finish, typed.control, {}, -1}}) {
      zundrel::JournalCommand command;
      command.verb = event.kind == UserEventKind::Type ? zundrel::Verb::Type : zundrel::Verb::Finish;
      command.arguments = event.kind == UserEventKind::Type ? std::vector<std::string>{event.control, event.text}
                                                            : std::vector<std::string>{event.control};
      // A field the panel no longer offers is left as the panel shows it.
      if (zundrel::MakeUserEvent(command).empty()) OnUserEvent(event);
    }
  }
  return outcome;
}

// Called after each start and each user event; nearly all the work is for the one call that finds
// the command ended. TakeEndedCommand hands the result over, so a command is settled once.
void StudioController::FollowCommand() {
  std::optional<EndedCommand> ended = _session.TakeEndedCommand();
  if (!ended) {
    emit stateChanged();
    return;
  }
  // Reported before the commit: a refusal then replaces this text with its own reason, and the
  // description still finds `ended` whole, before its parts are moved away.
  Report(DescribeEnded(*ended));
  // Inside a step (a paste, an import) the whole step is one revision, committed when it ends; a
  // trial is taken back and never committed.
  // What the user typed is kept when the commit is refused, to be typed again once the
  // repository's product is in (kept before the refusal is told, which offers it).
  std::optional<RefusedEdit> earlier = std::move(_refusedEdit);
  if (!_typed.empty())
    _refusedEdit = RefusedEdit{_runningLabel, ended->selectionBefore, _typed};
  else
    _refusedEdit = earlier;
  // The conditions are tested left to right: a command that changed nothing, or one inside a step,
  // goes past without a commit.
  if (ended->modelChanged && !_step &&
      !CommitCommand(ended->change, RevisionCommand(*ended), ended->facts, _runningLabel.toStdString())) {
    // The rows show again what the session held before the command.
    _lastChangedModel = false;
    emit modelChanged(ended->change);
    emit stateChanged();
    return;
  }
  // The commit went through or was not needed, so the texts of this command are forgotten. An edit
  // refused earlier stays on offer until ApplyAgain takes it or another product is shown.
  _refusedEdit = std::move(earlier);
  _lastChangedModel = ended->modelChanged;
  if (ended->modelChanged) {
    // The checks and the signal read the change first; the undo step takes it by move and so has
    // to come last.
    RecordChecks(ended->change);
    emit modelChanged(ended->change);
    RecordStep(UndoStep{_runningLabel.toStdString(), std::move(ended->change), std::move(ended->selectionBefore),
                        _session.GetSelection()});
  }
  emit stateChanged();
}

void StudioController::RecordStep(UndoStep step) {
  // Inside a step begun, the outer recording holds the change already.
  if (_step) return;
  _history.Record(std::move(step));
}

void StudioController::RecordChecks(const qor::ProductChange& change) {
  // The checks are worked out from the product as it is now, so this belongs after the change is
  // settled and before the next command alters it.
  if (_checks != RecordedChecks::AfterEachChange || !_recorder.IsRecording() || !_session.HasProduct()) return;
  for (const std::vector<std::string>& check : ChecksFor(*_session.GetProduct(), change))
    _recorder.RecordExpectation(check);
}

void StudioController::BeginStep(const QString& label) {
  // Steps do not nest: a second call is ignored and the outer step goes on. A caller that may run
  // inside one tests `_step` itself, as SetFormula does, to know whether the end is its own to
  // call.
  if (_step || !_session.HasProduct()) return;
  // The formulas that depend on what the step's commands change are recomputed once, when it ends.
  _step = Step{label.toStdString(), _session.GetSelection(),       _session.RecordChanges(), false,
               qor::FactCount(),    _session.BeginFormulaCommand()};
}

// Like BeginStep, but without a label and with the journal suspended, as nothing done in a trial
// is to be replayed. EndStep leaves a trial alone; EndTrial has to close it, or the journal stays
// suspended.
void StudioController::BeginTrial() {
  if (_step || !_session.HasProduct()) return;
  _step = Step{std::string(), _session.GetSelection(), _session.RecordChanges(),
               true,          qor::FactCount(),        _session.BeginFormulaCommand()};
  _recorder.SetSuspended(true);
}

void StudioController::EndTrial() {
  if (!_step || !_step->trial) return;
  // The member is emptied before any signal goes out, so that a receiver can begin a step of its
  // own.
  Step step = std::move(*_step);
  _step.reset();
  // Closing the formula command while the recording is still open puts its recomputed values into
  // the same change, so that the undo takes them back as well.
  step.formulas.reset();
  qor::ProductChange change = step.recording->Finish();
  change.Undo();
  _session.Select(step.selectionBefore);
  _recorder.SetSuspended(false);
  // Recorded once the journal listens again, so that it goes on from the selection that was there
  // before the trial.
  _recorder.RecordSelection(_session.GetSelection());
  if (!change.IsEmpty()) emit modelChanged(change);
  emit stateChanged();
}

// True means that a step was recorded. No step, a trial, an empty change and a refused commit all
// give false. A paste of three commands is one revision and one undo step here, since
// FollowCommand committed and recorded none of the three.
bool StudioController::EndStep() {
  if (!_step || _step->trial) return false;
  Step step = std::move(*_step);
  _step.reset();
  // Ends the formula command before Finish, so that the values it recomputes belong to the step's
  // change, are committed with it and are undone with it.
  step.formulas.reset();
  qor::ProductChange change = step.recording->Finish();
  if (change.IsEmpty()) {
    emit stateChanged();
    return false;
  }
  // Takes all facts since the step began, so that the revision covers each of its commands and not
  // the last alone.
  if (!CommitCommand(change, step.label, qor::FactsSince(step.firstFact))) {
    emit modelChanged(change);
    emit stateChanged();
    return false;
  }
  // The step's own commands told their changes as they ended; what its end recomputed is told here.
  emit modelChanged(change);
  _history.Record(UndoStep{step.label, std::move(change), std::move(step.selectionBefore), _session.GetSelection()});
  emit stateChanged();
  return true;
}

ParameterSummary StudioController::SummarizeSubject() const {
  QORBaseUnknown* node = _session.SelectedNode();
  if (!node) return ParameterSummary();
  ParameterSummary summary = SummarizeNode(*_session.GetProduct(), node);
  // A node with a reference is looked up by the path it refers to, since that is what a
  // publication targets. The first publication with that target gives the name; without one the
  // name stays as SummarizeNode left it.
  const std::string& shownPath = summary.reference.empty() ? summary.path : summary.reference;
  for (const PublicationSummary& publication : ListPublications(*_session.GetProduct())) {
    if (publication.targetPath != shownPath) continue;
    summary.publication = publication.name;
    break;
  }
  return summary;
}

// Each differing field adds one part, in a fixed order. For "Width", a value going from "10" to
// "12" with new limits "[0, 20]" reads "Width: 10 → 12; limits [0, 20]"; an empty value is shown
// as "-". Where none of these fields differs, the text is "Width changed."
QString StudioController::DescribeChange(const ParameterSummary& before, const ParameterSummary& after) const {
  QStringList parts;
  const QString name = ToQt(after.id);
  auto arrow = [](const std::string& from, const std::string& to) {
    return ToQt(from.empty() ? "-" : from) + QStringLiteral(" \u2192 ") + ToQt(to.empty() ? "-" : to);
  };
  if (before.value != after.value) parts << arrow(before.value, after.value);
  if (before.limits != after.limits)
    parts << (after.limits.empty() ? tr("no limits") : tr("limits %1").arg(ToQt(after.limits)));
  if (before.tolerances != after.tolerances)
    parts << (after.tolerances.empty() ? tr("no tolerances") : tr("tolerances %1").arg(ToQt(after.tolerances)));
  if (before.title != after.title) parts << tr("title \u201c%1\u201d").arg(ToQt(after.title));
  if (before.role != after.role) parts << tr("role \u201c%1\u201d").arg(ToQt(after.role));
  if (parts.isEmpty()) return tr("%1 changed.").arg(name);
  return tr("%1: %2").arg(name, parts.join(QStringLiteral("; ")));
}

// The order is a ranking, and the first match returns: a failed event, a cancel, a message box, a
// formula error, and after those what changed in the model. A command that changed the model and
// also showed a box is therefore described by the box.
QString StudioController::DescribeEnded(const EndedCommand& ended) const {
  const QString& label = _runningLabel;
  if (const qor::Fact* error = LastFact(ended.facts, qor::FactKind::EventError)) {
    return tr("%1 failed: %2").arg(label, ToQt(error->text));
  }
  const qor::Fact* notification = LastFact(ended.facts, qor::FactKind::Notification);
  if (notification && notification->operation == "ZundrelCancelNotification") return tr("%1: cancelled.").arg(label);
  if (const qor::Fact* box = LastFact(ended.facts, qor::FactKind::MessageBox)) {
    return tr("%1 ended: %2").arg(label, ToQt(box->title.empty() ? box->text : box->title + ": " + box->text));
  }
  // A value written over a formula's is taken back whole by the platform; a formula it made
  // impossible to compute keeps its value.
  if (const qor::Fact* error = LastFact(ended.facts, qor::FactKind::Error);
      error && error->text.starts_with("Formula/"))
    return tr("%1: %2").arg(label, ToQt(error->title));
  if (ended.modelChanged && !ended.selectionBefore.empty()) {
    const std::string& subject = ended.selectionBefore.front();
    for (const PublicationSummary& publication : ListPublications(*_session.GetProduct())) {
      // A publication of the subject under a name it did not have before the command is what marks
      // a publish. This comes before the field comparison, which does not look at publications.
      if (publication.targetPath == subject && publication.name != _subjectBefore.publication) {
        return tr("Published %1 as %2.").arg(ToQt(LeafId(subject)), ToQt(publication.name));
      }
    }
    // The two summaries can be compared if the earlier one was of this same path; otherwise the
    // general text below is used.
    if (_subjectBefore.path == subject) return DescribeChange(_subjectBefore, SummarizeSubject());
  }
  if (ended.modelChanged) return tr("%1: done.").arg(label);
  return tr("%1: ended without changes.").arg(label);
}

// ---- Reordering ----

qor::ReorderValidation StudioController::ValidateReorder() {
  _recorder.RecordCommand({"reorder", "validate"});
  return _session.ValidateReorder();
}

void StudioController::FinishReorder(ReorderResult& result, const QString& label, const QString& doneText) {
  // On refusal the session has put the old order back, so the rows are told to read again and no
  // step, check or success text follows.
  if (result.modelChanged &&
      !CommitChange(result.change, "reorder", result.facts, zundrel::Session::PutBack::Before, label.toStdString())) {
    emit modelChanged(result.change);
    emit stateChanged();
    return;
  }
  if (result.modelChanged) {
    RecordChecks(result.change);
    emit modelChanged(result.change);
    RecordStep(
        UndoStep{label.toStdString(), std::move(result.change), result.selectionBefore, _session.GetSelection()});
  }
  // Three endings are told apart: refused, with the reason if there is one; applied to an order
  // that was already so, which makes no step; and changed, where the caller's `doneText` takes the
  // place of the plain "done".
  if (!result.outcome.applied) {
    QString message = ToQt(result.outcome.message);
    Report(message.isEmpty() ? tr("%1: refused.").arg(label) : tr("%1 refused: %2").arg(label, message));
  } else if (!result.modelChanged) {
    Report(tr("%1: the order was already so.").arg(label));
  } else {
    Report(doneText.isEmpty() ? tr("%1: done.").arg(label) : doneText);
  }
  emit stateChanged();
}

QString StudioController::WhyNotReordered(const std::string& className) {
  if (className == "PCCMemComputedParameter") return tr("a computed parameter does not take part in reordering");
  if (className == "PCCMemParameterUsage") return tr("a navigation instance does not take part in reordering");
  return tr("this product's settings leave parameters out of reordering");
}

ReorderResult StudioController::ReorderAutomatic(const std::string& attribute, const std::string& option) {
  std::vector<std::string> words{"reorder", "auto", attribute};
  // The option is added when there is one, so that the journal has no empty word at its end.
  if (!option.empty()) words.push_back(option);
  _recorder.RecordCommand(words);
  ReorderResult result = _session.ReorderAutomatic(attribute, option);
  FinishReorder(result, tr("Sort by %1").arg(ToQt(attribute)), QString());
  return result;
}

ReorderResult StudioController::ReorderByIds(const std::vector<std::string>& ids) {
  std::vector<std::string> words{"reorder", "order"};
  words.insert(words.end(), ids.begin(), ids.end());
  _recorder.RecordCommand(words);
  ReorderResult result = _session.ReorderByIds(ids);
  FinishReorder(result, CommandLabel(zundrel::Verb::ReorderOrder, ids), QString());
  return result;
}

void StudioController::Move(MoveDirection direction) {
  if (_session.IsCommandRunning()) {
    Report(tr("A command is already running."));
    return;
  }
  QString subject = Subject();
  if (subject.isEmpty()) {
    Report(tr("Select a parameter to move."));
    return;
  }
  QString label = direction == MoveDirection::Up ? tr("Move %1 up").arg(subject) : tr("Move %1 down").arg(subject);
  // With no participants at all the cause lies in the whole group, and validation is asked for it.
  // A subject missing from a list that is not empty is a case of its own, explained below by its
  // class.
  std::vector<std::string> participants = _session.ReorderParticipants();
  if (participants.empty()) {
    QString why = ToQt(_session.ValidateReorder().message);
    Report(why.isEmpty() ? tr("%1 cannot be reordered.").arg(subject) : tr("%1: %2").arg(label, why));
    return;
  }
  if (std::find(participants.begin(), participants.end(), subject.toStdString()) == participants.end()) {
    // A negative `selected` means that the places do not include the subject; it has to be ruled
    // out before it is cast to an index.
    StudioSession::ReorderPlaces places = _session.QueryReorderPlaces();
    QString why = places.selected >= 0 ? WhyNotReordered(places.classes[static_cast<std::size_t>(places.selected)])
                                       : tr("it does not take part in reordering");
    Report(tr("%1 does not move: %2.").arg(subject, why));
    return;
  }
  std::vector<std::string> order = MoveInOrder(participants, subject.toStdString(), direction);
  if (order.empty()) {
    Report(direction == MoveDirection::Up ? tr("%1 is already first.").arg(subject)
                                          : tr("%1 is already last.").arg(subject));
    return;
  }
  std::vector<std::string> words{"reorder", "order"};
  words.insert(words.end(), order.begin(), order.end());
  _recorder.RecordCommand(words);
  // The participant it passes: the one next to it on that side.
  auto place = std::find(participants.begin(), participants.end(), subject.toStdString());
  // Stepping to the neighbour stays within the list because an empty order, the sign of a subject
  // already at that end, has returned above. Among A, B, C, moving C up passes B: "Moved C above
  // B."
  const std::string passed = direction == MoveDirection::Up ? *std::prev(place) : *std::next(place);
  ReorderResult result = _session.ReorderByIds(order);
  FinishReorder(result, label,
                direction == MoveDirection::Up ? tr("Moved %1 above %2.").arg(subject, ToQt(passed))
                                               : tr("Moved %1 below %2.").arg(subject, ToQt(passed)));
}

void StudioController::SortByTitle() {
  if (_session.IsCommandRunning()) {
    Report(tr("A command is already running."));
    return;
  }
  _recorder.RecordCommand({"reorder", "auto", "Title"});
  // Asked before the sort, so the classes and places described are those the sort started from.
  StudioSession::ReorderPlaces places = _session.QueryReorderPlaces();
  ReorderResult result = _session.ReorderAutomatic("Title", "");
  const int sorted = static_cast<int>(std::count(places.takesPart.begin(), places.takesPart.end(), true));
  const std::string owner =
      _session.GetSelection().empty() ? std::string() : OwnerPath(_session.GetSelection().front());
  QString text = tr("Sorted %1 parameters of %2 by title.")
                     .arg(sorted)
                     .arg(ToQt(owner.empty() ? owner : ObjectDisplayName(*_session.GetProduct(), owner)));
  // Those that stay where they are are named, with why.
  QStringList stayed;
  for (std::size_t place = 0; place < places.ids.size(); ++place) {
    if (places.takesPart[place]) continue;
    stayed << tr("%1 stays in place: %2.").arg(ToQt(places.ids[place]), WhyNotReordered(places.classes[place]));
  }
  constexpr int kNamed = 3;
  if (stayed.size() > kNamed) {
    // Up to three are named in full. With five that stay, three keep their sentence and a fourth
    // entry says "2 more stay in place."
    const int others = static_cast<int>(stayed.size()) - kNamed;
    stayed = stayed.mid(0, kNamed);
    stayed << tr("%1 more stay in place.").arg(others);
  }
  if (!stayed.isEmpty()) text += QStringLiteral(" ") + stayed.join(QStringLiteral(" "));
  FinishReorder(result, CommandLabel(zundrel::Verb::ReorderAuto, {"Title"}), text);
}

// ---- Undo and redo ----

bool StudioController::MayPutBack(const qor::ProductChange& change, qor::ProductChange::Side side,
                                  const std::string& action) {
  const qor::RepositoryProduct* repository = _session.Repository();
  // A product from a file has no other sessions to collide with, so its steps go back without this
  // test.
  if (!repository) return true;
  // A later change of another session is never taken back without a word.
  const qor::ProductChange::Drift drift = change.DriftFrom(side);
  if (drift.IsEmpty()) return true;
  const QString message = ToQt(repository->DescribeDrift(*_session.GetProduct(), drift, action));
  Report(message);
  emit commitRefused(message);
  return false;
}

bool StudioController::Undo() {
  if (!CanUndo()) return false;
  QString label = ToQt(_history.UndoLabel());
  // This moves the place in the history at once, before it is known whether the undo may go ahead.
  // Each refusal below therefore calls Redo on the history, which moves the place back; the model
  // itself is not changed by that.
  const UndoStep* step = _history.Undo();
  if (!MayPutBack(step->change, qor::ProductChange::Side::After, "undo " + label.toStdString())) {
    _history.Redo();
    emit stateChanged();
    return false;
  }
  // A step holds what its formulas recomputed: both of its sides are computed states, and putting
  // one back recomputes nothing (a value stale before the step comes back stale, still reported).
  step->change.Undo();
  // Commits the undo as a revision of its own. If it is refused, PutBack::After restores the
  // step's result in the model, and the history's place follows.
  if (!CommitChange(step->change, "undo " + label.toStdString(), {}, zundrel::Session::PutBack::After)) {
    _history.Redo();
    emit modelChanged(step->change);
    emit stateChanged();
    return false;
  }
  // Goes straight to the session, past the controller's Select, because RecordModel writes the
  // selection right after the model.
  _session.Select(step->selectionBefore);
  // A journal cannot say "undo": it goes on from the model as it is now instead.
  RecordModel();
  emit modelChanged(step->change);
  emit stateChanged();
  Report(tr("Undone: %1.").arg(label));
  return true;
}

bool StudioController::Redo() {
  if (!CanRedo()) return false;
  QString label = ToQt(_history.RedoLabel());
  // The mirror of Undo: the history moves forward first, the model must match the step's Before
  // side, and a refusal returns both the history's place and the model to where they were.
  const UndoStep* step = _history.Redo();
  if (!MayPutBack(step->change, qor::ProductChange::Side::Before, "redo " + label.toStdString())) {
    _history.Undo();
    emit stateChanged();
    return false;
  }
  step->change.Redo();
  if (!CommitChange(step->change, "redo " + label.toStdString(), {}, zundrel::Session::PutBack::Before)) {
    _history.Undo();
    emit modelChanged(step->change);
    emit stateChanged();
    return false;
  }
  _session.Select(step->selectionAfter);
  RecordModel();
  emit modelChanged(step->change);
  emit stateChanged();
  Report(tr("Redone: %1.").arg(label));
  return true;
}

// ---- Formulas ----

bool StudioController::SetFormula(const std::string& path, const std::string& text, qor::FormulaRefusal& refusal) {
  const QString id = ToQt(LeafId(path));
  // Inside a step begun by someone else the formula is part of that step, and its end is left to
  // whoever began it.
  const bool ownStep = !_step;
  if (ownStep) BeginStep(text.empty() ? tr("Remove Formula of %1").arg(id) : tr("Formula of %1").arg(id));
  // Counted before the formula is set and read after EndStep, so that the recomputes made as the
  // step ends are among the facts counted for the message.
  const std::size_t firstFact = qor::FactCount();
  const bool set = text.empty() ? _session.RemoveFormula(path) : _session.SetFormula(path, text, refusal);
  // A refusal without a message would give an empty status; the path is named instead.
  // RemoveFormula does not take `refusal` at all, so a failed removal depends on this.
  if (!set && refusal.message.empty()) refusal.message = tr("no parameter at %1").arg(ToQt(path)).toStdString();
  // Recorded whether it was accepted or not, with "none" for a removal, since an empty text could
  // not be told from a missing word.
  _recorder.RecordCommand({"formula", path, text.empty() ? "none" : text});
  // The journal replays the refusal as the window met it, and says so.
  if (!set && !refusal.key.empty()) _recorder.RecordExpectation({"expect", "errors", refusal.key});
  // Within a step of its own the recomputes come as the step ends.
  if (ownStep) EndStep();
  std::size_t recomputed = 0;
  for (const qor::Fact& fact : qor::FactsSince(firstFact))
    if (fact.kind == qor::FactKind::Write && fact.operation == "Recompute") ++recomputed;
  if (!set) {
    Report(ToQt(refusal.message));
  } else if (text.empty()) {
    Report(tr("%1: formula removed; its value stays.").arg(id));
  } else {
    Report(tr("%1 = %2: %n value(s) recomputed.", nullptr, static_cast<int>(recomputed)).arg(id, ToQt(text)));
  }
  return set;
}

std::size_t StudioController::RecomputeAll() {
  // Refused while a command runs, so that no formula writes into a change that is still being
  // made.
  if (!_session.HasProduct() || _session.IsCommandRunning()) return 0;
  const bool ownStep = !_step;
  if (ownStep) BeginStep(tr("Recompute All"));
  const std::size_t written = _session.RecomputeAll();
  _recorder.RecordCommand({"recompute"});
  // If all values were up to date, the change is empty and EndStep makes neither a revision nor an
  // undo step.
  if (ownStep) EndStep();
  Report(tr("Recompute All: %n value(s) brought up to date.", nullptr, static_cast<int>(written)));
  return written;
}

// ---- Locale and journal ----

void StudioController::SetLocale(const std::string& locale) {
  qor::SessionSettings settings = _session.GetSettings();
  // Choosing the locale already in use leaves no line in the journal.
  if (settings.locale == locale) return;
  settings.locale = locale;
  _session.SetSettings(settings);
  if (_recorder.IsRecording()) _recorder.RecordLocale(locale);
}

bool StudioController::StartRecording(const QString& journal, QString& error, RecordedChecks checks) {
  std::string message;
  if (!_recorder.Start(journal.toStdString(), message)) {
    error = ToQt(message);
    return false;
  }
  _checks = checks;
  const qor::SessionSettings& settings = _session.GetSettings();
  // The locale and the settings go in before the model and the selection, so that a replay opens
  // the model under them. A setting without a value is left out of the journal.
  _recorder.RecordLocale(settings.locale);
  if (settings.displayBO) _recorder.RecordSetting("displayBO", *settings.displayBO);
  if (settings.parameterReorder) _recorder.RecordSetting("parameterReorder", *settings.parameterReorder);
  if (_session.HasProduct() && !_recorder.RecordModelText(_session.ModelText(), message)) {
    error = ToQt(message);
    // A journal without its starting model cannot be replayed, so recording stops again rather
    // than going on without it.
    _recorder.Stop();
    return false;
  }
  _recorder.RecordSelection(_session.GetSelection());
  emit stateChanged();
  Report(checks == RecordedChecks::AfterEachChange
             ? tr("Recording the journal %1 with checks.").arg(QFileInfo(journal).fileName())
             : tr("Recording the journal %1.").arg(QFileInfo(journal).fileName()));
  return true;
}

void StudioController::StopRecording() {
  if (!_recorder.IsRecording()) return;
  // The file is read while the recorder still has it in use, as the message is made after Stop.
  QString file = ToQt(_recorder.GetFile().string());
  _recorder.Stop();
  emit stateChanged();
  Report(tr("Journal %1 written.").arg(QFileInfo(file).fileName()));
}

} // namespace studio
