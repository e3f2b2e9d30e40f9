// `zundrel serve` assembled: the network thread's server and site, the platform's thread, the
// start-up address; what the command runs and what the tests start in their own process.
#pragma once

#include "BrowserSessions.h"
#include "HttpServer.h"
#include "Workspace.h"

#include <boost/asio/ip/tcp.hpp>

#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace zundrel::web {

struct ServeSettings {
  /// The repository URL (sqlite:PATH, postgresql://...), relative SQLite paths from the working
  /// folder.
  std::string url;
  boost::asio::ip::tcp::endpoint listen{boost::asio::ip::make_address("127.0.0.1"), 8080};
  /// The origins browsers reach the server by besides its listening address (a reverse proxy's).
  std::vector<std::string> origins;
  std::string tlsCertificate;
  std::string tlsKey;
  SessionLimits sessions;
  WorkspaceLimits workspaces;
  /// Sizes, rates and times of requests and messages.
  ServerLimits server;
  /// The folder of the site's files.
  std::filesystem::path site;
  /// The author of revisions on SQLite (the user who started the server).
  std::string author;
  std::string locale = "en";
  /// Where the server logs; null for nowhere.
  std::ostream* log = nullptr;
};

class WebServer {
public:
  WebServer();
  ~WebServer();
  WebServer(const WebServer&) = delete;
  WebServer& operator=(const WebServer&) = delete;

  /// Checks the settings, reads the site, binds; false with `error` (the URL masked) when any
  /// of it fails. Serves nothing until Run.
  bool Start(const ServeSettings& settings, std::string& error);
  /// The address to open: with the token on SQLite (`http://127.0.0.1:PORT/?token=...`), the
  /// sign-in page on PostgreSQL.
  const std::string& StartAddress() const { return _startAddress; }
  /// The address of the server itself (`http://127.0.0.1:PORT`).
  const std::string& Origin() const { return _origin; }
  unsigned short Port() const;
  /// Serves until Stop (or SIGINT and SIGTERM when `signals`).
  void Run(bool signals);
  /// Ends Run; any thread.
  void Stop();

  struct Parts;

private:
  std::unique_ptr<Parts> _parts;
  std::string _startAddress;
  std::string _origin;
};

} // namespace zundrel::web
