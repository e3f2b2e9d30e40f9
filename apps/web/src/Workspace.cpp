// The browser sessions' platform side, and the watch over the products they view.
#include "Workspace.h"

#include "Platform/Repository.h"

#include <unistd.h>

namespace zundrel::web {

namespace {

constexpr std::size_t kMaxEditors = 4;

} // namespace

Workspace::Workspace(std::shared_ptr<qor::Repository> repository, std::string author, qor::SessionSettings settings,
                     WorkspaceLimits limits, ProductCopies& copies)
    : _repository(std::move(repository)), _author(std::move(author)), _settings(std::move(settings)), _limits(limits),
      _copies(copies) {}

Workspace::~Workspace() {
  // The editors and views end before the connection they read from; the descriptor is a copy of
  // libpq's.
  _editors.clear();
  _views.clear();
  _notifications.reset();
}

ProductView* Workspace::OpenView(const std::string& root) const {
  for (const std::unique_ptr<ProductView>& view : _views)
    if (view->Root() == root) return view.get();
  return nullptr;
}

std::vector<ProductView*> Workspace::Views() const {
  std::vector<ProductView*> views;
  for (const std::unique_ptr<ProductView>& view : _views)
    views.push_back(view.get());
  return views;
}

ProductView* Workspace::View(const std::string& root, std::string& error, ViewRefusal& refusal) {
  refusal = ViewRefusal::None;
  for (auto view = _views.begin(); view != _views.end(); ++view) {
    if ((*view)->Root() != root) continue;
    _views.splice(_views.begin(), _views, view);
    return _views.front().get();
  }
  while (!_views.empty() && _views.size() >= _limits.productsPerSession)
    _views.pop_back();
  // What the session's other products hold is not the new one's to use; nor what its pages'
  // editors hold, which stay while their pages are open.
  std::uint64_t budget = _limits.memoryPerSession;
  if (budget != 0) {
    std::uint64_t held = 0;
    for (const std::unique_ptr<ProductView>& view : _views)
      held += view->MemoryUse();
    const std::uint64_t editing = EditorsMemory();
    // Too little left: the others are closed first, the new one has what the editors leave.
    if (editing + held >= budget / 2) {
      _views.clear();
      held = 0;
    }
    if (editing >= budget) {
      refusal = ViewRefusal::TooLarge;
      error = ProductCopy::TooLargeMessage(root, budget) + "; the pages that edit hold the rest";
      return nullptr;
    }
    budget -= editing + held;
  }
  // Asked through the session's own connection: a copy is shared only at a revision this user
  // can read (a product that is not there, or not this user's to read, is refused by the load).
  const std::int64_t head = _repository->Head(root, error);
  if (!error.empty()) {
    refusal = ViewRefusal::Unavailable;
    return nullptr;
  }
  std::shared_ptr<ProductCopy> copy =
      _copies.Share(_author, root, head, _repository, _settings, budget, error, refusal);
  if (!copy) return nullptr;
  _views.push_front(std::make_unique<ProductView>(std::move(copy), _repository));
  return _views.front().get();
}

PageEditor* Workspace::Editor(std::uint64_t page, const std::string& root, const std::string& journalUrl,
                              std::string& error, ViewRefusal& refusal) {
  refusal = ViewRefusal::None;
  if (const auto found = _editors.find(page); found != _editors.end()) {
    if (found->second->Root() == root) return found->second.get();
    _editors.erase(found);
  }
  // Each editor holds a copy of its product of its own: a session edits in a few pages at once.
  if (_editors.size() >= kMaxEditors) {
    refusal = ViewRefusal::TooLarge;
    error = "this session edits in " + std::to_string(kMaxEditors) + " pages already: close one of them to edit here";
    return nullptr;
  }
  // The session's budget, less what its other editors hold (its views give way: they are read
  // again when needed).
  std::uint64_t budget = _limits.memoryPerSession;
  if (budget != 0) {
    const std::uint64_t editing = EditorsMemory();
    if (editing >= budget) {
      refusal = ViewRefusal::TooLarge;
      error = ProductCopy::TooLargeMessage(root, budget) + "; the session's other pages that edit hold it all";
      return nullptr;
    }
    budget -= editing;
  }
  std::unique_ptr<PageEditor> editor =
      PageEditor::Open(_repository, root, _author, _settings, budget, journalUrl, error, refusal);
  if (!editor) return nullptr;
  return (_editors[page] = std::move(editor)).get();
}

std::uint64_t Workspace::EditorsMemory() const {
  std::uint64_t held = 0;
  for (const auto& [page, editor] : _editors)
    held += editor->MemoryUse();
  return held;
}

bool Workspace::Listen(boost::asio::io_context& context, std::function<void(const std::string&)> heard) {
  std::string error;
  if (!_repository->Listen(error) || _repository->NotificationSocket() < 0) return false;
  // A descriptor of its own: asio closes it, libpq keeps its own.
  const int copy = ::dup(_repository->NotificationSocket());
  if (copy < 0) return false;
  _notifications = std::make_unique<boost::asio::posix::stream_descriptor>(context, copy);
  _heard = std::move(heard);
  WaitForNotifications();
  return true;
}

void Workspace::WaitForNotifications() {
  _notifications->async_wait(boost::asio::posix::stream_descriptor::wait_read, [this](boost::system::error_code error) {
    if (error) return;
    TakeNotifications();
    WaitForNotifications();
  });
}

void Workspace::TakeNotifications() {
  if (!_notifications) return;
  for (const auto& [root, revision] : _repository->TakeNotifications()) {
    const ProductView* view = OpenView(root);
    if (view && revision > view->Revision()) _heard(root);
  }
}

Workspaces::Workspaces(boost::asio::io_context& context, Publish publish)
    : _context(context), _publish(std::move(publish)),
      _copies([this](const ProductCopy& copy, const nlohmann::json& changed) { Brought(copy, changed); }),
      _timer(context) {}

Workspaces::~Workspaces() {
  Clear();
}

void Workspaces::Add(const std::string& session, std::unique_ptr<Workspace> workspace) {
  Workspace& added = *workspace;
  _workspaces[session] = std::move(workspace);
  added.Listen(_context, [this](const std::string& root) { RefreshRoot(root); });
  if (!_polling) {
    _polling = true;
    Poll();
  }
}

Workspace* Workspaces::Find(const std::string& session) const {
  const auto found = _workspaces.find(session);
  return found == _workspaces.end() ? nullptr : found->second.get();
}

void Workspaces::Remove(const std::string& session) {
  _workspaces.erase(session);
}

void Workspaces::Clear() {
  _timer.cancel();
  _workspaces.clear();
}

void Workspaces::Brought(const ProductCopy& copy, const nlohmann::json& changed) {
  for (const auto& [session, workspace] : _workspaces)
    if (const ProductView* view = workspace->OpenView(copy.Root()); view && &view->Copy() == &copy)
      _publish(session, copy.Root(), changed);
}

void Workspaces::RefreshRoot(const std::string& root) {
  _copies.Refresh(root, false);
}

void Workspaces::Poll() {
  // Sessions that hear notifications are told (a notification that came in with the answer to a
  // query left no data on the socket to wake for: it is taken here); for the others, the head of
  // each product held is asked, once for all the sessions that read it.
  bool asking = false;
  for (const auto& [session, workspace] : _workspaces) {
    if (workspace->IsListening())
      workspace->TakeNotifications();
    else
      asking = true;
  }
  if (asking) _copies.Refresh("", true);
  _timer.expires_after(kPollInterval);
  _timer.async_wait([this](boost::system::error_code error) {
    if (!error) Poll();
  });
}

} // namespace zundrel::web
