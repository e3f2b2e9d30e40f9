// What the studio's window asks for, in one place.
#include "StudioController.h"

#include "ParameterSummary.h"

#include <QFileInfo>

#include <algorithm>

namespace studio {

namespace {

QString ToQt(const std::string& text) {
  return QString::fromStdString(text);
}

int CountFacts(const std::vector<qor::Fact>& facts, qor::FactKind kind) {
  return static_cast<int>(
      std::count_if(facts.begin(), facts.end(), [kind](const qor::Fact& fact) { return fact.kind == kind; }));
}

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

QString StudioController::Subject() const {
  const std::vector<std::string>& selection = _session.GetSelection();
  return selection.empty() ? QString() : ToQt(LeafId(selection.front()));
}

// ---- Files ----

void StudioController::RecordModel() {
  if (!_recorder.IsRecording()) return;
  // The journal starts from a copy of the model as it is now, beside the journal: the user's own
  // file may be saved over later, and a replay must start from what this session started from.
  std::string error;
  if (!_recorder.RecordModelText(_session.ModelText(), error)) Report(ToQt(error));
  _recorder.RecordSelection(_session.GetSelection());
}

bool StudioController::Open(const QString& file, QString& error) {
  std::string message;
  if (!_session.Open(file.toStdString(), message)) {
    error = ToQt(message);
    return false;
  }
  _history.Clear();
  RecordModel();
  emit productReplaced();
  emit stateChanged();
  Report(tr("Opened %1.").arg(QFileInfo(file).fileName()));
  return true;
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
  emit stateChanged();
  Report(tr("Saved %1.").arg(QFileInfo(file).fileName()));
  return true;
}

// ---- Selection and commands ----

std::string StudioController::Select(const std::vector<std::string>& paths) {
  std::string missing = _session.Select(paths);
  _recorder.RecordSelection(_session.GetSelection());
  emit stateChanged();
  return missing;
}

StartOutcome StudioController::StartCommand(const std::function<StartOutcome()>& start,
                                            const std::vector<std::string>& words, const QString& label) {
  bool runnable = _session.HasProduct() && !_session.IsCommandRunning();
  if (runnable) _recorder.RecordCommand(words);
  _runningLabel = label;
  StartOutcome outcome = start();
  if (outcome.result != StartResult::Started) {
    Report(DescribeStartFailure(outcome));
    emit stateChanged();
    return outcome;
  }
  Report(tr("%1: running.").arg(label));
  FollowCommand();
  return outcome;
}

StartOutcome StudioController::Edit() {
  if (_session.GetSelection().empty()) {
    Report(tr("Select a parameter to edit."));
    return StartOutcome{StartResult::NothingSelected, {}};
  }
  return StartCommand([this] { return _session.StartEdit(); }, {"edit"}, tr("Edit %1").arg(Subject()));
}

StartOutcome StudioController::Publish() {
  return StartCommand([this] { return _session.StartPublish(); }, {"publish"}, tr("Publish %1").arg(Subject()));
}

StartOutcome StudioController::Create(const std::string& className) {
  return StartCommand([this, &className] { return _session.StartCreated(className); }, {"create", className},
                      ToQt(className));
}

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
  }
  return QString();
}

void StudioController::OnUserEvent(const UserEvent& event) {
  _recorder.RecordEvent(event);
  FollowCommand();
}

void StudioController::FollowCommand() {
  std::optional<EndedCommand> ended = _session.TakeEndedCommand();
  if (!ended) {
    emit stateChanged();
    return;
  }
  if (ended->modelChanged) {
    _history.Record(UndoStep{_runningLabel.toStdString(), ended->before, _session.Snapshot()});
    emit modelChanged();
  }
  Report(DescribeEnded(*ended));
  emit stateChanged();
}

QString StudioController::DescribeEnded(const EndedCommand& ended) const {
  const QString& label = _runningLabel;
  if (const qor::Fact* error = LastFact(ended.facts, qor::FactKind::EventError)) {
    return tr("%1 failed: %2").arg(label, ToQt(error->text));
  }
  const qor::Fact* notification = LastFact(ended.facts, qor::FactKind::Notification);
  if (notification && notification->operation == "ZundrelCancelNotification") return tr("%1: cancelled.").arg(label);
  int writes = CountFacts(ended.facts, qor::FactKind::Write);
  if (notification && notification->operation == "ZundrelOKNotification") {
    return tr("%1: applied; parameter writes: %2.").arg(label).arg(writes);
  }
  if (const qor::Fact* box = LastFact(ended.facts, qor::FactKind::MessageBox)) {
    return tr("%1 ended: %2").arg(label, ToQt(box->title.empty() ? box->text : box->title + ": " + box->text));
  }
  if (ended.modelChanged && !ended.before.selection.empty()) {
    for (const PublicationSummary& publication : ListPublications(*_session.GetProduct())) {
      if (publication.targetPath == ended.before.selection.front()) {
        return tr("%1: published as %2.").arg(label, ToQt(publication.name));
      }
    }
  }
  if (ended.modelChanged) return tr("%1: done.").arg(label);
  return tr("%1: ended without changes.").arg(label);
}

// ---- Reordering ----

qor::ReorderValidation StudioController::ValidateReorder() {
  _recorder.RecordCommand({"reorder", "validate"});
  return _session.ValidateReorder();
}

void StudioController::FinishReorder(const ReorderResult& result, const QString& label) {
  if (result.modelChanged) {
    _history.Record(UndoStep{label.toStdString(), result.before, _session.Snapshot()});
    emit modelChanged();
  }
  QString message = ToQt(result.outcome.message);
  if (result.outcome.applied) {
    Report(message.isEmpty() ? tr("%1: done.").arg(label) : tr("%1: %2").arg(label, message));
  } else {
    Report(message.isEmpty() ? tr("%1: refused.").arg(label) : tr("%1 refused: %2").arg(label, message));
  }
  emit stateChanged();
}

ReorderResult StudioController::ReorderAutomatic(const std::string& attribute, const std::string& option) {
  std::vector<std::string> words{"reorder", "auto", attribute};
  if (!option.empty()) words.push_back(option);
  _recorder.RecordCommand(words);
  ReorderResult result = _session.ReorderAutomatic(attribute, option);
  FinishReorder(result, tr("Sort by %1").arg(ToQt(attribute)));
  return result;
}

ReorderResult StudioController::ReorderByIds(const std::vector<std::string>& ids) {
  std::vector<std::string> words{"reorder", "order"};
  words.insert(words.end(), ids.begin(), ids.end());
  _recorder.RecordCommand(words);
  ReorderResult result = _session.ReorderByIds(ids);
  FinishReorder(result, tr("Reorder"));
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
  std::vector<std::string> participants = _session.ReorderParticipants();
  if (participants.empty()) {
    QString why = ToQt(_session.ValidateReorder().message);
    Report(why.isEmpty() ? tr("%1 cannot be reordered.").arg(subject) : tr("%1: %2").arg(label, why));
    return;
  }
  if (std::find(participants.begin(), participants.end(), subject.toStdString()) == participants.end()) {
    Report(tr("%1 does not take part in reordering.").arg(subject));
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
  FinishReorder(_session.ReorderByIds(order), label);
}

void StudioController::SortByTitle() {
  if (_session.IsCommandRunning()) {
    Report(tr("A command is already running."));
    return;
  }
  _recorder.RecordCommand({"reorder", "auto", "Title"});
  FinishReorder(_session.ReorderAutomatic("Title", ""), tr("Sort by title"));
}

// ---- Undo and redo ----

bool StudioController::RestoreSnapshot(const ModelSnapshot* snapshot, const QString& doneText) {
  if (!snapshot) return false;
  std::string message;
  if (!_session.Restore(*snapshot, message)) {
    Report(tr("Cannot restore the model: %1").arg(ToQt(message)));
    return false;
  }
  // A journal cannot say "undo": it goes on from the restored model instead.
  RecordModel();
  emit productReplaced();
  emit stateChanged();
  Report(doneText);
  return true;
}

bool StudioController::Undo() {
  if (!CanUndo()) return false;
  QString label = ToQt(_history.UndoLabel());
  return RestoreSnapshot(_history.Undo(), tr("Undone: %1.").arg(label));
}

bool StudioController::Redo() {
  if (!CanRedo()) return false;
  QString label = ToQt(_history.RedoLabel());
  return RestoreSnapshot(_history.Redo(), tr("Redone: %1.").arg(label));
}

// ---- Locale and journal ----

void StudioController::SetLocale(const std::string& locale) {
  qor::SessionSettings settings = _session.GetSettings();
  if (settings.locale == locale) return;
  settings.locale = locale;
  _session.SetSettings(settings);
  if (_recorder.IsRecording()) _recorder.RecordLocale(locale);
}

bool StudioController::StartRecording(const QString& journal, QString& error) {
  std::string message;
  if (!_recorder.Start(journal.toStdString(), message)) {
    error = ToQt(message);
    return false;
  }
  const qor::SessionSettings& settings = _session.GetSettings();
  _recorder.RecordLocale(settings.locale);
  if (settings.displayBO) _recorder.RecordSetting("displayBO", *settings.displayBO);
  if (settings.parameterReorder) _recorder.RecordSetting("parameterReorder", *settings.parameterReorder);
  if (_session.HasProduct() && !_recorder.RecordModelText(_session.ModelText(), message)) {
    error = ToQt(message);
    _recorder.Stop();
    return false;
  }
  _recorder.RecordSelection(_session.GetSelection());
  emit stateChanged();
  Report(tr("Recording the journal %1.").arg(QFileInfo(journal).fileName()));
  return true;
}

void StudioController::StopRecording() {
  if (!_recorder.IsRecording()) return;
  QString file = ToQt(_recorder.GetFile().string());
  _recorder.Stop();
  emit stateChanged();
  Report(tr("Journal %1 written.").arg(QFileInfo(file).fileName()));
}

} // namespace studio
