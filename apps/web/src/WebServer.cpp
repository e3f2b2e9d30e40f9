// `zundrel serve` assembled.
#include "WebServer.h"

#include "HttpServer.h"
#include "PlatformWorker.h"
#include "RepositorySite.h"
#include "Secrets.h"
#include "SiteFiles.h"

#include "Platform/Repository.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/signal_set.hpp>

#include <csignal>

namespace zundrel::web {

namespace asio = boost::asio;

// Assembles and runs the web server: one thread runs the network loop, while a worker thread holds
// the platform sessions. Start checks the settings and reads the files before it builds the site
// and the server on the shared loop, then binds and derives the allowed origins from the bound
// port. Nothing is served until Run drives the loop, so Start must succeed first. Stop only posts
// to that loop; the final teardown happens when these parts are destroyed.
struct WebServer::Parts {
  asio::io_context network{1};
  // The platform's thread outlives the site, whose workspaces' timers and sockets wait on it.
  PlatformWorker worker;
  std::unique_ptr<RepositorySite> site;
  std::unique_ptr<HttpServer> server;

  // Order matters: the network falls silent first, then the sessions close while the site still
  // exists, and the server goes before the site it refers to. Both pointers may be null, as Start
  // can fail before making them.
  ~Parts() {
    if (server) server->Stop();
    network.stop();
    // The platform sessions end on the platform's thread.
    worker.Stop([this] {
      if (site) site->CloseSessions();
    });
    server.reset();
    site.reset();
  }
};

namespace {

// IPv6 needs brackets so that its colons are not taken for the port's: ::1 becomes [::1].
std::string HostText(const asio::ip::address& address) {
  return address.is_v6() ? "[" + address.to_string() + "]" : address.to_string();
}

std::string OriginOf(const std::string& scheme, const std::string& host, unsigned short port) {
  const bool usual = (scheme == "http" && port == 80) || (scheme == "https" && port == 443);
  return scheme + "://" + host + (usual ? "" : ":" + std::to_string(port));
}

/// The origins browsers reach the server by: its own address (and the names of the loopback
/// address), then those given.
bool AllowOrigins(OriginPolicy& policy, const ServeSettings& settings, bool tls, unsigned short port,
                  std::string& error) {
  const std::string scheme = tls ? "https" : "http";
  const asio::ip::address address = settings.listen.address();
  if (address.is_loopback()) {
    policy.Allow(OriginOf(scheme, HostText(address), port));
    policy.Allow(OriginOf(scheme, "localhost", port));
  } else if (!address.is_unspecified()) {
    policy.Allow(OriginOf(scheme, HostText(address), port));
  } else if (settings.origins.empty()) {
    error = "listening on every address (" + HostText(address) +
            "), the server cannot tell which address browsers use: give it with --origin (such as --origin " + scheme +
            "://plm.example.com:" + std::to_string(port) +
            "), so that pages of other sites cannot reach it under another name";
    return false;
  }
  for (const std::string& origin : settings.origins) {
    if (!policy.Allow(origin)) {
      error = "--origin " + origin +
              ": write an origin as browsers do, such as https://plm.example.com or "
              "http://host:8080";
      return false;
    }
  }
  return true;
}

} // namespace

WebServer::WebServer() : _parts(std::make_unique<Parts>()) {}

WebServer::~WebServer() = default;

bool WebServer::Start(const ServeSettings& settings, std::string& error) {
  std::optional<qor::RepositoryAddress> address = qor::ParseRepositoryUrl(settings.url, ".", error);
  if (!address) return false;
  SiteConfig config;
  config.repository = *address;
  std::string token;
  const bool sqlite = address->kind == qor::StoreKind::Sqlite;
  if (sqlite) {
    // Refused now rather than at the first browser: a missing file, another program's database.
    if (!qor::Repository::Open(*address, qor::Repository::OpenMode::Existing, error)) return false;
    std::optional<std::string> drawn = RandomToken();
    if (!drawn) {
      error = "the system's random generator failed: no token could be drawn";
      return false;
    }
    config.token = token = *drawn;
  }
  // True when exactly one of the two is empty.
  if (settings.tlsCertificate.empty() != settings.tlsKey.empty()) {
    error = "--tls-cert and --tls-key go together: give both, or neither";
    return false;
  }
  // Stays null without a certificate, which means plain HTTP for the server, the site and the
  // origins alike.
  std::shared_ptr<asio::ssl::context> tls;
  if (!settings.tlsCertificate.empty()) {
    tls = MakeTlsContext(settings.tlsCertificate, settings.tlsKey, error);
    if (!tls) return false;
  }
  SiteFiles files;
  if (!files.Read(settings.site, error)) return false;

  config.author = settings.author;
  config.tls = tls != nullptr;
  config.sessions = settings.sessions;
  config.workspaces = settings.workspaces;
  config.settings.locale = settings.locale;
  config.log = settings.log;

  _parts->site = std::make_unique<RepositorySite>(std::move(config), std::move(files), _parts->network, _parts->worker);
  _parts->server = std::make_unique<HttpServer>(_parts->network, *_parts->site, settings.server, tls);
  if (!_parts->server->Listen(settings.listen, error)) return false;
  // Bound first: port 0 takes a free one, which the origins then name.
  const unsigned short port = _parts->server->Port();
  OriginPolicy origins;
  if (!AllowOrigins(origins, settings, tls != nullptr, port, error)) return false;
  // Taken before the policy is moved into the site. An origin given in the settings wins over the
  // listening address.
  _origin = settings.origins.empty() ? origins.Origins().front() : settings.origins.front();
  while (!_origin.empty() && _origin.back() == '/')
    _origin.pop_back();
  _parts->site->SetOrigins(std::move(origins));
  _startAddress = sqlite ? _origin + "/?token=" + token : _origin + "/sign-in";
  return true;
}

unsigned short WebServer::Port() const {
  // Zero until Start has made the server.
  return _parts->server ? _parts->server->Port() : 0;
}

void WebServer::Run(bool signals) {
  asio::signal_set stops(_parts->network);
  if (signals) {
    stops.add(SIGINT);
    stops.add(SIGTERM);
    // A cancelled wait also arrives here, with an error, and must not count as a signal.
    stops.async_wait([this](boost::system::error_code error, int) {
      if (!error) Stop();
    });
  }
  // Blocks the calling thread, which serves the network until the loop is stopped. The loop is not
  // restarted, so a later Run returns at once.
  _parts->network.run();
}

void WebServer::Stop() {
  // Posted so that the server is touched on the network thread only. When called before Run, it
  // waits in the queue and ends Run soon after it begins.
  asio::post(_parts->network, [this] {
    if (_parts->server) _parts->server->Stop();
    _parts->network.stop();
  });
}

} // namespace zundrel::web
