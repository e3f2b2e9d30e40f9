// The platform side of the browser sessions: each session's connection to the repository (as its
// user, on PostgreSQL) and the products it has open, and the watch that brings other sessions'
// commits into them. Platform thread only.
#pragma once

#include "PageEditor.h"
#include "ProductCopies.h"
#include "ProductView.h"

#include "Platform/Settings.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>

namespace qor {
class Repository;
}

namespace zundrel::web {

struct WorkspaceLimits {
  /// The heap a session's products may hold together, in bytes (0: no limit).
  std::uint64_t memoryPerSession = 0;
  /// The products a session keeps open; opening one more closes the one used least recently.
  std::size_t productsPerSession = 4;
};

/// One browser session's platform side.
class Workspace {
public:
  /// The session's views read the copies of `copies` (borrowed; it outlives the workspace).
  Workspace(std::shared_ptr<qor::Repository> repository, std::string author, qor::SessionSettings settings,
            WorkspaceLimits limits, ProductCopies& copies);
  ~Workspace();
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;

  qor::Repository& Repository() const { return *_repository; }
  const std::string& Author() const { return _author; }

  /// The session's view of `root`, opened when it is not yet; null with `error` and `refusal`.
  ProductView* View(const std::string& root, std::string& error, ViewRefusal& refusal);
  /// The view of `root` if it is open, else null.
  ProductView* OpenView(const std::string& root) const;
  std::vector<ProductView*> Views() const;

  /// The editor of the session's page `page` (one of its live channels) on `root`, opened on
  /// first use with a copy of the product of its own; null with `error` and `refusal`. Its journal
  /// names the repository `journalUrl`.
  PageEditor* Editor(std::uint64_t page, const std::string& root, const std::string& journalUrl, std::string& error,
                     ViewRefusal& refusal);
  /// Ends the editor of `page` (the page closed): its command ends and its copy goes.
  void CloseEditor(std::uint64_t page) { _editors.erase(page); }
  /// What the editors' copies hold, out of the session's memory.
  std::uint64_t EditorsMemory() const;

  /// Listens for the repository's notifications (PostgreSQL) on `context`: `heard` is called with
  /// each root committed to elsewhere. False where the store cannot tell (SQLite): the views are
  /// then asked for their head on a timer.
  bool Listen(boost::asio::io_context& context, std::function<void(const std::string& root)> heard);
  bool IsListening() const { return _notifications != nullptr; }
  /// Hands on the notifications that came in since the last call.
  void TakeNotifications();

private:
  void WaitForNotifications();

  std::shared_ptr<qor::Repository> _repository;
  std::string _author;
  qor::SessionSettings _settings;
  WorkspaceLimits _limits;
  ProductCopies& _copies;
  /// Most recently used first.
  std::list<std::unique_ptr<ProductView>> _views;
  std::map<std::uint64_t, std::unique_ptr<PageEditor>> _editors;
  std::unique_ptr<boost::asio::posix::stream_descriptor> _notifications;
  std::function<void(const std::string&)> _heard;
};

/// Every session's workspace, and the watch over their products.
class Workspaces {
public:
  /// Tells the network side what a view brought in: the session, the root, and what changed.
  using Publish = std::function<void(const std::string& session, const std::string& root, nlohmann::json changed)>;
  Workspaces(boost::asio::io_context& context, Publish publish);
  ~Workspaces();

  /// What the sessions' views read (for the workspaces made for Add).
  ProductCopies& Copies() { return _copies; }
  void Add(const std::string& session, std::unique_ptr<Workspace> workspace);
  Workspace* Find(const std::string& session) const;
  void Remove(const std::string& session);
  void Clear();
  std::size_t Count() const { return _workspaces.size(); }
  /// Brings what was committed to `root` into every open view of it (after a commit made here, or
  /// a notification), and publishes what changed.
  void RefreshRoot(const std::string& root);

private:
  void Poll();
  /// Hands what `copy` brought in to the sessions whose view reads it.
  void Brought(const ProductCopy& copy, const nlohmann::json& changed);

  boost::asio::io_context& _context;
  Publish _publish;
  /// Before the workspaces, whose views read its copies.
  ProductCopies _copies;
  std::map<std::string, std::unique_ptr<Workspace>> _workspaces;
  boost::asio::steady_timer _timer;
  bool _polling = false;
};

/// How often an SQLite file is asked for its newest revisions, as the studio asks.
inline constexpr std::chrono::milliseconds kPollInterval{1500};

} // namespace zundrel::web
