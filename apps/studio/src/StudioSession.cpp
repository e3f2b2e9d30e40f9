// The studio's session on the platform.
#include "StudioSession.h"

#include "Framework/QORExtensions.h"
#include "Framework/QORSelection.h"
#include "Platform/ClassDictionary.h"
#include "Platform/UiModel.h"

#include <algorithm>
#include <iterator>

namespace studio {

std::string LeafId(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string OwnerPath(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::vector<std::string> MoveInOrder(std::vector<std::string> order, const std::string& id, MoveDirection direction) {
  auto found = std::find(order.begin(), order.end(), id);
  if (found == order.end()) return {};
  if (direction == MoveDirection::Up) {
    if (found == order.begin()) return {};
    std::iter_swap(found, std::prev(found));
    return order;
  }
  if (std::next(found) == order.end()) return {};
  std::iter_swap(found, std::next(found));
  return order;
}

StudioSession::StudioSession() = default;

StudioSession::~StudioSession() {
  EndCommands();
  _session.reset();
}

void StudioSession::EndCommands() {
  QORDialogEngine::EndAll();
  qor::FlushDelayedDestruction();
  _running.reset();
}

void StudioSession::ReplaceSession(std::unique_ptr<zundrel::Session> next) {
  // The commands of the open session end while its product is still the current one.
  EndCommands();
  _session = std::move(next);
  // The window's view stays attached across sessions.
  _session->MakeCurrent(nullptr);
}

bool StudioSession::Open(const std::filesystem::path& file, std::string& error) {
  std::unique_ptr<zundrel::Session> next = zundrel::Session::Load(file, _settings, error);
  if (!next) return false;
  ReplaceSession(std::move(next));
  _file = file;
  _savedText = ModelText();
  return true;
}

bool StudioSession::Restore(const ModelSnapshot& snapshot, std::string& error) {
  std::unique_ptr<zundrel::Session> next =
      zundrel::Session::LoadText(snapshot.modelText, _file.empty() ? "snapshot" : _file.string(), _settings, error);
  if (!next) return false;
  ReplaceSession(std::move(next));
  Select(snapshot.selection);
  return true;
}

bool StudioSession::SaveAs(const std::filesystem::path& file, std::string& error) {
  if (!_session) {
    error = "no product is open";
    return false;
  }
  if (!_session->Product().Save(file, error)) return false;
  _file = file;
  _savedText = ModelText();
  return true;
}

void StudioSession::SetSettings(const qor::SessionSettings& settings) {
  _settings = settings;
  if (_session) _session->Settings() = settings;
}

std::string StudioSession::ModelText() const {
  return _session ? _session->Product().ToText() : std::string();
}

bool StudioSession::IsModified() const {
  return _session && ModelText() != _savedText;
}

ModelSnapshot StudioSession::Snapshot() const {
  return ModelSnapshot{ModelText(), GetSelection()};
}

std::string StudioSession::Select(const std::vector<std::string>& paths) {
  if (!_session) return "no product is open";
  return _session->Select(paths);
}

const std::vector<std::string>& StudioSession::GetSelection() const {
  static const std::vector<std::string> none;
  return _session ? _session->SelectedPaths() : none;
}

StartOutcome StudioSession::Begin(QORCommand* command) {
  std::string name = command->IsA();
  _running = RunningCommand{name, qor::FactCount(), Snapshot()};
  QORDialogEngine::Start(command, _session->Father());
  return StartOutcome{StartResult::Started, name};
}

StartOutcome StudioSession::StartEdit() {
  if (!_session) return {StartResult::NoProduct, {}};
  if (IsCommandRunning()) return {StartResult::CommandRunning, {}};
  if (GetSelection().empty()) return {StartResult::NothingSelected, {}};
  auto* path = dynamic_cast<QORPathElement*>(_session->Selection().GetElement(1));
  QORIEdit_var edit(_session->Product().Find(GetSelection().front()));
  if (!path || !edit) return {StartResult::NoEditExtension, {}};
  QORCommand* command = nullptr;
  qor::RunEvent([&] { command = edit->Activate(path); });
  if (!command) return {StartResult::NoCommand, {}};
  return Begin(command);
}

StartOutcome StudioSession::StartPublish() {
  return StartCreated("QORPLMParmPublishSynchroCmd");
}

StartOutcome StudioSession::StartCreated(const std::string& className) {
  if (!_session) return {StartResult::NoProduct, {}};
  if (IsCommandRunning()) return {StartResult::CommandRunning, {}};
  QORBaseUnknown* created = qor::CreateByName(className.c_str());
  if (!created) return {StartResult::NoCommand, {}};
  auto* command = dynamic_cast<QORCommand*>(created);
  if (!command) {
    created->Release();
    return {StartResult::NotACommand, {}};
  }
  return Begin(command);
}

bool StudioSession::IsCommandRunning() const {
  return !QORDialogEngine::Running().empty();
}

std::optional<EndedCommand> StudioSession::TakeEndedCommand() {
  if (!_running || IsCommandRunning()) return std::nullopt;
  EndedCommand ended{_running->name, qor::FactsSince(_running->firstFact), std::move(_running->before), false};
  _running.reset();
  ended.modelChanged = ended.before.modelText != ModelText();
  return ended;
}

std::string StudioSession::LastNotification() const {
  return _session ? _session->Father()->GetLastNotification() : std::string();
}

qor::ReorderValidation StudioSession::ValidateReorder() {
  if (!_session) return qor::ReorderValidation{};
  return qor::ReorderValidate(_session->Selection());
}

template <class Work> ReorderResult StudioSession::RunReorder(Work work) {
  ReorderResult result;
  if (!_session) return result;
  result.before = Snapshot();
  std::size_t firstFact = qor::FactCount();
  result.outcome = work(_session->Selection());
  result.facts = qor::FactsSince(firstFact);
  result.modelChanged = result.before.modelText != ModelText();
  return result;
}

ReorderResult StudioSession::ReorderAutomatic(const std::string& attribute, const std::string& option) {
  return RunReorder([&](QORCSO& selection) {
    return qor::ReorderAutomatic(selection, QORUnicodeString(attribute), QORUnicodeString(option));
  });
}

ReorderResult StudioSession::ReorderByIds(const std::vector<std::string>& ids) {
  return RunReorder([&](QORCSO& selection) { return qor::ReorderByIds(selection, ids); });
}

std::vector<std::string> StudioSession::ReorderParticipants() {
  std::vector<std::string> participants;
  if (!_session || GetSelection().empty()) return participants;
  const qor::Product& product = _session->Product();
  qor::ReorderValidation validation = ValidateReorder();
  if (FAILED(validation.result) || !validation.reorderable) return participants;
  std::string ownerPath = product.PathOf(validation.reorderable.get());
  if (ownerPath.empty()) return participants;

  // The extension of the selected leaf says which of the owner's children take part.
  QORICmdReorder_var reorder(product.Find(GetSelection().front()));
  if (!reorder) return participants;
  QORListValQORBaseUnknown_var children;
  for (const std::string& id : product.ChildParameterIds(ownerPath)) {
    children.Append(QORBaseUnknown_var(product.Find(ownerPath + "/" + id)));
  }
  QORListValQORBaseUnknown_var kept;
  QORListValQORBaseUnknown_var keptCopy;
  if (FAILED(reorder->FilterReorderableChildren(children, kept, keptCopy))) return participants;
  for (int position = 1; position <= kept.Size(); ++position) {
    std::string path = product.PathOf(kept[position].get());
    if (!path.empty()) participants.push_back(LeafId(path));
  }
  return participants;
}

} // namespace studio
