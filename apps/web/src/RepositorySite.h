// What `zundrel serve` answers: the pages, the read API over the repository's products, sign-in
// (the start-up token for SQLite, the database's credentials for PostgreSQL), and the live
// channel that tells a page of other sessions' commits. Requests are checked here, in this order:
// the Host is the server's own; the page or call needs a session (else 401, or the sign-in page);
// a change needs the session's CSRF token and the server's Origin; a session is held to its rate.
// Product work goes to the platform's thread (PlatformWorker), one browser session's platform
// session at a time.
#pragma once

#include "BrowserSessions.h"
#include "HttpSecurity.h"
#include "HttpServer.h"
#include "PlatformWorker.h"
#include "SiteFiles.h"
#include "Workspace.h"

#include "Platform/Repository.h"
#include "Platform/Settings.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/steady_timer.hpp>

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace zundrel::web {

struct SiteConfig {
  /// The repository served. On PostgreSQL, the URL as given (without the users' credentials,
  /// which each sign-in adds for its own connection).
  qor::RepositoryAddress repository;
  /// SQLite: the start-up token, and the author of the revisions its sessions commit.
  std::string token;
  std::string author;
  bool tls = false;
  OriginPolicy origins;
  SessionLimits sessions;
  WorkspaceLimits workspaces;
  /// The locale of the platform sessions.
  qor::SessionSettings settings;
  /// Where sign-ins, refusals and failures are logged (never a password or a token).
  std::ostream* log = nullptr;
};

class RepositorySite : public Site {
public:
  /// `network` runs the server's connections; `worker` the platform's work. Both borrowed.
  RepositorySite(SiteConfig config, SiteFiles files, boost::asio::io_context& network, PlatformWorker& worker);
  ~RepositorySite() override;

  void Handle(Request request, const Peer& peer, Respond respond) override;
  Upgrade Accept(const Request& request, const Peer& peer) override;
  void Secure(Response& response, const Peer& peer) const override;
  void SecureHeaders(boost::beast::http::fields& fields, const Peer& peer) const override;

  /// The origins the server answers as, known once it is bound (before it serves).
  void SetOrigins(OriginPolicy origins) { _config.origins = std::move(origins); }

  /// Ends every session (on the platform's thread; call there, as the worker's last job).
  void CloseSessions();

  /// The browser sessions on now (network thread).
  std::size_t SessionCount() const { return _sessions.Count(); }

private:
  class LiveClient;
  friend class LiveClient;
  struct Call;

  bool IsSqlite() const { return _config.repository.kind == qor::StoreKind::Sqlite; }
  void Log(const std::string& line) const;

  void Page(const Call& call, const std::string& file);
  void Asset(const Call& call);
  void Unauthorized(const Call& call);
  void TokenSignIn(const Call& call, const std::string& token);
  void Api(Call& call);
  void SignInToken(const Call& call);
  void SignIn(const Call& call);
  void SignOut(const Call& call, BrowserSession& session);
  /// Runs `job` on the session's workspace on the platform's thread and answers with its result.
  void OnWorkspace(const Call& call, const BrowserSession& session,
                   std::function<Response(Workspace& workspace, unsigned version)> job);
  void Revert(const Call& call, const BrowserSession& session);
  void Merge(const Call& call, const BrowserSession& session);
  /// A state-changing call: the server's Origin, a JSON body, the session's (or sign-in's) CSRF
  /// token; else the refusal to answer with.
  std::optional<Response> ChangeRefused(const Call& call, const std::string& csrf) const;
  /// The session of the request's cookie, held to its rate; else the refusal to answer with.
  BrowserSession* SessionOf(const Call& call, std::optional<Response>& refusal);
  /// A new session for `user` with its workspace on the platform's thread, then `done` on the
  /// network thread with the session's id ("" and the refusal's text when refused).
  void StartSession(const std::string& user, std::shared_ptr<qor::Repository> repository,
                    std::function<void(const std::string& id, const std::string& refusal)> done);
  std::string FullMessage() const;
  void EndSessions(const std::vector<std::string>& ids);
  void ExpireSessions();
  /// On the network thread: hands what a view brought in to the session's live sockets.
  void Publish(const std::string& session, const std::string& root, const nlohmann::json& changed);
  /// A live socket closed.
  void Detach(LiveClient& client);
  /// What the page of `client` sent for the module (`run`, `move`, `journal`): done by the page's
  /// editor on the platform's thread, and answered over the same socket with the message's
  /// `request` number.
  void Edit(const std::shared_ptr<LiveClient>& client, const nlohmann::json& message);
  /// On the platform's thread: the answer to Edit.
  nlohmann::json EditOnWorkspace(const std::string& session, std::uint64_t page, const std::string& root,
                                 const std::string& type, const nlohmann::json& commands, const std::string& path,
                                 bool up);

  SiteConfig _config;
  SiteFiles _files;
  boost::asio::io_context& _network;
  PlatformWorker& _worker;
  BrowserSessions _sessions;
  AttemptLimiter _attempts;
  /// Signs the sign-in page's CSRF tokens (PostgreSQL), drawn at start.
  std::string _signInKey;
  /// Platform thread only.
  std::unique_ptr<Workspaces> _workspaces;
  /// The live sockets of each session (network thread).
  std::multimap<std::string, std::shared_ptr<LiveClient>> _live;
  /// Numbers the live sockets: each page's editor is its own (network thread).
  std::uint64_t _pages = 0;
  boost::asio::steady_timer _expiry;
};

} // namespace zundrel::web
