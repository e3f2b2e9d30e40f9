// The studio's session on the platform.
#include "StudioSession.h"

#include "Framework/QORExtensions.h"
#include "Framework/QORSelection.h"
#include "Platform/ClassDictionary.h"
#include "Platform/ProductTree.h"
#include "Platform/UiModel.h"

#include <algorithm>
#include <iterator>
#include <unordered_map>

namespace studio {

// Gives what follows the last '/': "Bracket/Length" gives "Length". A path without a slash comes
// back whole, and one that ends in a slash gives "".
std::string LeafId(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The counterpart of LeafId: "Bracket/Plate/Length" gives "Bracket/Plate". A path without a slash
// has no owner and gives "", so callers can tell a root by the empty answer.
std::string OwnerPath(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// Swaps `id` with its neighbour in a copy of the order: {A, B, C} with B moved Up gives {B, A, C}.
// An empty answer means that nothing can move, because the id is absent or already stands at that
// end. If an id occurs twice, its first place counts.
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

// The order matters: the running command's recording was made on the session's product, so
// commands end and the recording goes before an owned session is destroyed. A borrowed session is
// only forgotten, as its owner destroys it.
StudioSession::~StudioSession() {
  EndCommands();
  _session = nullptr;
  _owned.reset();
}

// Ends every command of the dialog engine, lets the delayed destructions happen, then drops the
// record of the running command. As that record is gone, TakeEndedCommand never reports a command
// ended this way.
void StudioSession::EndCommands() {
  QORDialogEngine::EndAll();
  qor::FlushDelayedDestruction();
  _running.reset();
}

// `next` must not be null, since it is used without a check; the callers test it first. Assigning
// it to _owned destroys the session owned before, so _session is set again at once and never read
// in between.
void StudioSession::ReplaceSession(std::unique_ptr<zundrel::Session> next) {
  // The commands of the open session end while its product is still the current one.
  EndCommands();
  _owned = std::move(next);
  _session = _owned.get();
  // The window's view stays attached across sessions.
  _session->MakeCurrent(nullptr);
}

// Shows a session that the caller keeps owning, so it must outlive its display here, until LetGo,
// Keep or a replacement. It must not be the session owned here, which is destroyed first. Its
// settings are copied, so that products opened later start with them too. With _file empty, the
// product has no file of its own to be saved to.
void StudioSession::Borrow(zundrel::Session& session, const std::filesystem::path& copiedFrom) {
  EndCommands();
  _owned.reset();
  _session = &session;
  _settings = session.Settings();
  _file.clear();
  _copiedFrom = copiedFrom;
}

// Ends no command itself; it only drops the record of one, whose recording refers to the product
// about to go. From here on every method answers as it does when no product is open.
void StudioSession::LetGo() {
  _running.reset();
  _session = nullptr;
  _file.clear();
  _copiedFrom.clear();
}

// Takes ownership without ending commands or touching _file and _copiedFrom, so a session already
// shown through Borrow goes on being shown as it was. Null changes nothing.
void StudioSession::Keep(std::unique_ptr<zundrel::Session> session) {
  if (!session) return;
  _owned = std::move(session);
  _session = _owned.get();
}

bool StudioSession::Open(const std::filesystem::path& file, std::string& error) {
  // Loading comes before anything is replaced, so a file that cannot be read leaves the open
  // session, its commands and its file name as they were.
  std::unique_ptr<qor::Product> product = qor::Product::Load(file, error);
  if (!product) return false;
  Adopt(std::move(product), file);
  return true;
}

void StudioSession::Adopt(std::unique_ptr<qor::Product> product, const std::filesystem::path& file) {
  // The new session is made while the old one is still in place: if none can be made, the method
  // returns with the open product and _file unchanged.
  std::unique_ptr<zundrel::Session> next = zundrel::Session::Take(std::move(product), _settings);
  if (!next) return;
  ReplaceSession(std::move(next));
  _file = file;
  _copiedFrom.clear();
}

void StudioSession::AdoptFromRepository(std::unique_ptr<qor::Product> product,
                                        std::unique_ptr<qor::RepositoryProduct> hold) {
  std::unique_ptr<zundrel::Session> next = zundrel::Session::Take(std::move(product), _settings, std::move(hold));
  if (!next) return;
  // Set before the session is shown, so no commit can go out under another name. An empty author
  // is not passed on, which leaves the session's own default.
  if (!_author.empty()) next->SetAuthor(_author);
  ReplaceSession(std::move(next));
  _file.clear();
  _copiedFrom.clear();
}

qor::CommitOutcome StudioSession::CommitCommand(qor::ProductChange& change, const std::string& command,
                                                const std::vector<qor::Fact>& facts, const std::string& action) {
  // Without a session there is nothing to commit, and the answer is Committed, so that the caller
  // does not take it for a refusal and put changes back.
  if (!_session) return qor::CommitOutcome{qor::CommitOutcome::Result::Committed, 0, {}};
  return _session->CommitCommand(change, command, facts, action);
}

qor::CommitOutcome StudioSession::Commit(const qor::ProductChange& change, const std::string& command,
                                         const std::vector<qor::Fact>& facts, zundrel::Session::PutBack putBack,
                                         const std::string& action) {
  if (!_session) return qor::CommitOutcome{qor::CommitOutcome::Result::Committed, 0, {}};
  return _session->Commit(change, command, facts, putBack, action);
}

qor::ProductChange StudioSession::Reload(std::string& error) {
  // `error` is not written here, so an empty change without a message can also mean that a running
  // command put the reload off.
  if (!_session || IsCommandRunning()) return {};
  return _session->Reload(error);
}

bool StudioSession::SaveAs(const std::filesystem::path& file, std::string& error) {
  if (!_session) {
    error = "no product is open";
    return false;
  }
  // The product takes the new file name only after the write succeeded; a failed save keeps the
  // old one.
  if (!_session->Product().Save(file, error)) return false;
  SavedAs(file);
  return true;
}

void StudioSession::SavedAs(const std::filesystem::path& file) {
  _file = file;
  _copiedFrom.clear();
}

void StudioSession::DetachFromFile() {
  // A second call must not overwrite _copiedFrom with an empty path, so the file remembered first
  // stays.
  if (_file.empty()) return;
  _copiedFrom = _file;
  _file.clear();
}

// Kept twice on purpose: _settings is what the next session is made with, and the open session
// gets the same values now.
void StudioSession::SetSettings(const qor::SessionSettings& settings) {
  _settings = settings;
  if (_session) _session->Settings() = settings;
}

std::string StudioSession::ModelText() const {
  return _session ? _session->Product().ToText() : std::string();
}

std::string StudioSession::Select(const std::vector<std::string>& paths) {
  if (!_session) return "no product is open";
  return _session->Select(paths);
}

const std::vector<std::string>& StudioSession::GetSelection() const {
  // The method returns a reference, so the empty answer needs an object that outlives the call.
  static const std::vector<std::string> none;
  return _session ? _session->SelectedPaths() : none;
}

// `index` counts from 0, while the selection and the elements of a path count from 1: index 0
// reads element 1, and the leaf of a path of three is its element 3. Null when the index is past
// the selection, the element is no path or the path is empty.
QORBaseUnknown* StudioSession::SelectedNode(std::size_t index) const {
  if (!_session || index >= GetSelection().size()) return nullptr;
  auto* path = dynamic_cast<QORPathElement*>(_session->Selection().GetElement(static_cast<int>(index) + 1));
  if (!path || path->GetSize() == 0) return nullptr;
  QORBaseUnknown* leaf = (*path)[path->GetSize()];
  return leaf ? leaf->GetImpl() : nullptr;
}

StartOutcome StudioSession::Begin(QORCommand* command) {
  // The class the command is, as the runner's transcript names it: a state command without a
  // meta-class of its own answers IsA as the framework's base.
  std::string name = CommandClassName(*command);
  // Taken before the command starts, so that facts and changes it makes while starting already
  // count as its own. The selection is copied, since the command may change it. Callers have
  // checked that a session is open and no command runs.
  _running = RunningCommand{name, qor::FactCount(), GetSelection(),
                            std::make_unique<qor::ChangeRecording>(_session->Product())};
  QORDialogEngine::Start(command, _session->Father());
  return StartOutcome{StartResult::Started, name};
}

// Only the first selected path is edited. Every refusal returns before Begin, so a failed start
// leaves no record behind for TakeEndedCommand to report.
StartOutcome StudioSession::StartEdit() {
  if (!_session) return {StartResult::NoProduct, {}};
  if (IsCommandRunning()) return {StartResult::CommandRunning, {}};
  if (GetSelection().empty()) return {StartResult::NothingSelected, {}};
  auto* path = dynamic_cast<QORPathElement*>(_session->Selection().GetElement(1));
  QORIEdit_var edit(SelectedNode());
  if (!path || !edit) return {StartResult::NoEditExtension, {}};
  QORCommand* command = nullptr;
  qor::RunEvent([&] { command = edit->Activate(path); });
  if (!command) return {StartResult::NoCommand, {}};
  return Begin(command);
}

StartOutcome StudioSession::StartPublish() {
  return StartCreated("QORPLMParmPublishSynchroCmd");
}

// Needs no selection, unlike StartEdit: whether one is required is left to the command itself.
StartOutcome StudioSession::StartCreated(const std::string& className) {
  if (!_session) return {StartResult::NoProduct, {}};
  if (IsCommandRunning()) return {StartResult::CommandRunning, {}};
  QORBaseUnknown* created = qor::CreateByName(className.c_str());
  if (!created) return {StartResult::NoCommand, {}};
  auto* command = dynamic_cast<QORCommand*>(created);
  if (!command) {
    // The object was created for this call and nothing else will take it, so its reference is
    // given back here.
    created->Release();
    return {StartResult::NotACommand, {}};
  }
  return Begin(command);
}

std::unique_ptr<qor::ChangeRecording> StudioSession::RecordChanges() {
  return _session ? std::make_unique<qor::ChangeRecording>(_session->Product()) : nullptr;
}

std::unique_ptr<qor::FormulaCommand> StudioSession::BeginFormulaCommand() {
  return _session ? std::make_unique<qor::FormulaCommand>(_session->Product()) : nullptr;
}

bool StudioSession::SetFormula(const std::string& path, const std::string& text, qor::FormulaRefusal& refusal) {
  if (!_session || IsCommandRunning()) {
    refusal = qor::FormulaRefusal{"", 0, _session ? "a command runs" : "no product is open"};
    return false;
  }
  return qor::SetFormula(_session->Product(), path, text, &refusal);
}

bool StudioSession::RemoveFormula(const std::string& path) {
  return _session && !IsCommandRunning() && qor::RemoveFormula(_session->Product(), path);
}

// 0 stands both for no value changed and for a recompute that could not run.
std::size_t StudioSession::RecomputeAll() {
  return _session && !IsCommandRunning() ? qor::RecomputeAll(_session->Product()) : 0;
}

// Asks the dialog engine and not _running, which stays set after a command has ended, until
// TakeEndedCommand collects it.
bool StudioSession::IsCommandRunning() const {
  return !QORDialogEngine::Running().empty();
}

// Gives each ended command once, since _running is emptied here. The facts are those from the
// count noted at the start: with 12 facts then and 15 now, the last three. modelChanged is filled
// in afterwards because it depends on the finished change.
std::optional<EndedCommand> StudioSession::TakeEndedCommand() {
  if (!_running || IsCommandRunning()) return std::nullopt;
  EndedCommand ended{_running->name, qor::FactsSince(_running->firstFact), std::move(_running->selectionBefore),
                     _running->recording->Finish(), false};
  _running.reset();
  ended.modelChanged = !ended.change.IsEmpty();
  return ended;
}

std::string StudioSession::LastNotification() const {
  return _session ? _session->Father()->GetLastNotification() : std::string();
}

qor::ReorderValidation StudioSession::ValidateReorder() {
  if (!_session) return qor::ReorderValidation{};
  return qor::ReorderValidate(_session->Selection());
}

// Runs `work` at once, outside the dialog engine, between the start and the end of a recording, so
// that a reorder reports its selection, facts and change as an ended command does. Without a
// session the result stays at its defaults.
template <class Work> ReorderResult StudioSession::RunReorder(Work work) {
  ReorderResult result;
  if (!_session) return result;
  result.selectionBefore = GetSelection();
  std::size_t firstFact = qor::FactCount();
  qor::ChangeRecording recording(_session->Product());
  result.outcome = work(_session->Selection());
  result.facts = qor::FactsSince(firstFact);
  result.change = recording.Finish();
  result.modelChanged = !result.change.IsEmpty();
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
  return _session ? ReorderParticipantsOf(*_session) : std::vector<std::string>();
}

std::vector<std::string> ReorderParticipantsOf(zundrel::Session& session) {
  std::vector<std::string> participants;
  if (session.SelectedPaths().empty()) return participants;
  const qor::Product& product = session.Product();
  qor::ReorderValidation validation = qor::ReorderValidate(session.Selection());
  // A selection that cannot be reordered, or an owner without a path in this product, has no
  // participants; the caller sees an empty list and not an error.
  if (FAILED(validation.result) || !validation.reorderable) return participants;
  std::string ownerPath = product.PathOf(validation.reorderable.get());
  if (ownerPath.empty()) return participants;

  // The extension of the selected leaf says which of the owner's children take part; made for this
  // question, as the reorder command makes its own, so that a switch changed since holds.
  auto* path = dynamic_cast<QORPathElement*>(session.Selection().GetElement(1));
  QORBaseUnknown* leaf = path && path->GetSize() > 0 ? (*path)[path->GetSize()] : nullptr;
  qor::SingleUseExtension<QORICmdReorder> reorder(leaf ? leaf->GetImpl() : nullptr);
  if (!reorder) return participants;
  QORListValQORBaseUnknown_var children;
  QORBaseUnknown* owner = validation.reorderable->GetImpl();
  const int count = qor::tree::CountChildParameters(owner);
  for (int position = 0; position < count; ++position)
    children.Append(QORBaseUnknown_var(qor::tree::ChildParameterAt(owner, position)));
  QORListValQORBaseUnknown_var kept;
  QORListValQORBaseUnknown_var keptCopy;
  if (FAILED(reorder->FilterReorderableChildren(children, kept, keptCopy))) return participants;
  // This list counts from 1, while the owner's children above were read from 0. Children without
  // an id are left out, as an order is given by ids.
  for (int position = 1; position <= kept.Size(); ++position) {
    std::string id = qor::tree::IdOf(kept[position].get());
    if (!id.empty()) participants.push_back(id);
  }
  return participants;
}

StudioSession::ReorderPlaces StudioSession::QueryReorderPlaces() const {
  return AskReorderExtension(true);
}

StudioSession::ReorderPlaces StudioSession::QueryReorderParticipation() const {
  return AskReorderExtension(false);
}

// Fills places whose lists run parallel to the owner's children. `named` also collects ids and
// classes; without it those two stay empty, which spares the work when only participation is asked
// for.
StudioSession::ReorderPlaces StudioSession::AskReorderExtension(bool named) const {
  ReorderPlaces places;
  if (!_session || GetSelection().empty()) return places;
  QORBaseUnknown* leaf = SelectedNode();
  QORBaseUnknown* owner = qor::tree::OwnerOf(leaf);
  // Made for this question, as the reorder command makes its own: a switch changed mid-session
  // (`set parameterReorder`) holds here as it holds there.
  qor::SingleUseExtension<QORICmdReorder> reorder(leaf);
  if (!owner || !reorder) return places;
  QORListValQORBaseUnknown_var children;
  const int count = qor::tree::CountChildParameters(owner);
  std::vector<const QORBaseUnknown*> order;
  order.reserve(static_cast<std::size_t>(count));
  for (int position = 0; position < count; ++position) {
    QORBaseUnknown* child = qor::tree::ChildParameterAt(owner, position);
    children.Append(QORBaseUnknown_var(child));
    order.push_back(child);
    if (named) {
      places.ids.push_back(qor::tree::IdOf(child));
      places.classes.emplace_back(child->GetImpl()->IsA());
    }
    if (child == leaf->GetImpl()) places.selected = position;
  }
  QORListValQORBaseUnknown_var kept;
  QORListValQORBaseUnknown_var keptCopy;
  try {
    // Returning a fresh value drops the ids and classes gathered so far. takesPart is then empty,
    // whereas an extension that keeps no child gives a list of false values.
    if (FAILED(reorder->FilterReorderableChildren(children, kept, keptCopy))) return {};
  } catch (const QORNullHandleError&) {
    // An extension that cannot answer says no child takes part.
    return {};
  }
  places.takesPart.assign(order.size(), false);
  // The children kept come in their order: each is found after the one before it; one that is
  // not is looked for from the start.
  std::size_t next = 0;
  // With children A, B, C, D and B, D kept, B is found at 1 and the search for D starts at 2, so
  // the whole pass reads the order once. With C, A kept, A is not found after C and the second
  // search finds it at 0. A kept child that is not among the owner's is skipped.
  for (int position = 1; position <= kept.Size(); ++position) {
    const QORBaseUnknown* child = kept[position] ? kept[position]->GetImpl() : nullptr;
    if (!child) continue;
    std::size_t at = next;
    while (at < order.size() && order[at] != child)
      ++at;
    if (at == order.size()) at = static_cast<std::size_t>(std::find(order.begin(), order.end(), child) - order.begin());
    if (at == order.size()) continue;
    places.takesPart[at] = true;
    next = at + 1;
  }
  return places;
}

// In a PostgreSQL repository the login counts even when an author was set. Elsewhere the set
// author is used, or the default one when it is empty.
std::string StudioSession::CommitsAs() const {
  const qor::RepositoryProduct* repository = Repository();
  if (repository && repository->Address().repository.kind == qor::StoreKind::Postgresql)
    return repository->Store().Login();
  return _author.empty() ? qor::DefaultAuthor() : _author;
}

} // namespace studio
