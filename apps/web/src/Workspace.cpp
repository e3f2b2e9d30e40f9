// The browser sessions' platform side, and the watch over the products they view.
#include "Workspace.h"

#include "Platform/Repository.h"

#include <unistd.h>


namespace zundrel::web {

Workspace::Workspace(std::shared_ptr<qor::Repository> repository, std::string author, qor::SessionSettings settings,
                     WorkspaceLimits limits)
    : _repository(std::move(repository)), _author(std::move(author)), _settings(std::move(settings)), _limits(limits) {}

Workspace::~Workspace() {
  // The views end before the connection they read from; the descriptor is a copy of libpq's.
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
  // What the session's other products hold is not the new one's to use.
  std::uint64_t budget = _limits.memoryPerSession;
  if (budget != 0) {
    std::uint64_t held = 0;
    for (const std::unique_ptr<ProductView>& view : _views)
      held += view->MemoryUse();
    // Too little left: the others are closed first, the new one has the whole budget.
    if (held >= budget / 2) {
      _views.clear();
      held = 0;
    }
    budget -= held;
  }
  std::unique_ptr<ProductView> view = ProductView::Open(_repository, root, _author, _settings, budget, error, refusal);
  if (!view) return nullptr;
  _views.push_front(std::move(view));
  return _views.front().get();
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
    : _context(context), _publish(std::move(publish)), _timer(context) {}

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

void Workspaces::Refresh(const std::string& session, ProductView& view) {
  std::string error;
  std::optional<nlohmann::json> changed = view.Refresh(error);
  if (!error.empty()) {
    // The page says so; the next round tries again.
    _publish(session, view.Root(), nlohmann::json{{"root", view.Root()}, {"error", error}});
    return;
  }
  if (changed) _publish(session, view.Root(), std::move(*changed));
}

void Workspaces::RefreshRoot(const std::string& root) {
  for (const auto& [session, workspace] : _workspaces)
    if (ProductView* view = workspace->OpenView(root)) Refresh(session, *view);
}

void Workspaces::Poll() {
  // Sessions that hear notifications are told (a notification that came in with the answer to a
  // query left no data on the socket to wake for: it is taken here); the others ask each head.
  for (const auto& [session, workspace] : _workspaces) {
    if (workspace->IsListening()) {
      workspace->TakeNotifications();
      continue;
    }
    for (ProductView* view : workspace->Views()) {
      std::string error;
      const std::int64_t head = workspace->Repository().Head(view->Root(), error);
      if (error.empty() && head > view->Revision()) Refresh(session, *view);
    }
  }
  _timer.expires_after(kPollInterval);
  _timer.async_wait([this](boost::system::error_code error) {
    if (!error) Poll();
  });
}

} // namespace zundrel::web
