// The pages, the read API and sign-in of `zundrel serve`.
#include "RepositorySite.h"

#include "PostgresSignIn.h"
#include "Secrets.h"

#include "Platform/ShownText.h"

#include <boost/beast/http.hpp>
#include <boost/beast/websocket/rfc6455.hpp>

#include <nlohmann/json.hpp>

#include <charconv>
#include <limits>

namespace zundrel::web {

namespace http = boost::beast::http;
using nlohmann::json;

namespace {

// Holds the random nonce of a sign-in page. SignInToken sets it and SignIn reads it back to
// recompute the CSRF token, so both must use this name.
constexpr const char* kSignInCookie = "zundrel_signin";
constexpr long kSignInCookieSeconds = 15 * 60;
// The most rows one window gives: a screen holds some fifty, a page reads a few screens ahead.
constexpr int kMaxWindow = 500;
// How often ended sessions are looked for.
constexpr std::chrono::seconds kExpiryInterval{30};

Response JsonAnswer(http::status status, const json& body, unsigned version) {
  Response response{status, version};
  response.set(http::field::content_type, "application/json; charset=utf-8");
  // Whatever a stored text holds, the answer is valid UTF-8 JSON: invalid bytes are replaced.
  response.body() = body.dump(-1, ' ', false, json::error_handler_t::replace);
  // Sets the length headers from the body, so it has to come after the body is filled.
  response.prepare_payload();
  return response;
}

Response JsonError(http::status status, const std::string& message, unsigned version) {
  return JsonAnswer(status, json{{"error", message}}, version);
}

// Status 303 makes the browser fetch the location with GET, whatever method the request had.
Response Redirect(const std::string& location, unsigned version) {
  Response response{http::status::see_other, version};
  response.set(http::field::location, location);
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.body() = "See " + location + "\n";
  response.prepare_payload();
  return response;
}

Response TextAnswer(http::status status, const std::string& text, unsigned version) {
  Response response{status, version};
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.body() = text + "\n";
  response.prepare_payload();
  return response;
}

// The whole text must be a number that fits 64 bits: "12x", "", " 5" and "+5" give null, as does a
// number too large. A minus sign is accepted, so callers check the range themselves.
std::optional<std::int64_t> WholeNumber(const std::string& text) {
  std::int64_t number = 0;
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (failure != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return number;
}

// A missing header reads as an empty text, the same as one sent empty.
std::string HeaderOf(const Request& request, http::field field) {
  const auto found = request.find(field);
  return found == request.end() ? "" : std::string(found->value());
}

std::string HeaderOf(const Request& request, const char* name) {
  const auto found = request.find(name);
  return found == request.end() ? "" : std::string(found->value());
}

} // namespace

// What one request needs until it is answered. It holds its own copies of the path and the query
// and can itself be copied, which the sign-in handlers do to answer after Handle has returned. A
// version of 11 means HTTP/1.1.
struct RepositorySite::Call {
  Request request;
  Peer peer;
  Respond respond;
  std::string path;
  std::map<std::string, std::string> query;
  unsigned version = 11;

  std::string Query(const std::string& name) const {
    const auto found = query.find(name);
    return found == query.end() ? "" : found->second;
  }
  void Answer(Response response) const { respond(std::move(response)); }
};

/// A page's live channel: tells it of the commits its session's view of `root` brought in, and
/// carries what its user does with the module (commands, the panel's user events) and the
/// module's answers. It was opened with the session's CSRF token from the server's own origin, so
/// what comes over it is the page's.
class RepositorySite::LiveClient : public LiveListener, public std::enable_shared_from_this<LiveClient> {
public:
  LiveClient(RepositorySite& site, std::string session, std::string root, std::uint64_t page,
             std::weak_ptr<LiveSocket> socket)
      : _site(site), _session(std::move(session)), _root(std::move(root)), _page(page), _socket(std::move(socket)) {}

  const std::string& Root() const { return _root; }
  // The socket is held weakly, so a message for a page that has gone is dropped without an error.
  // As in JsonAnswer, invalid bytes in the texts are replaced, since dump would otherwise throw on
  // them.
  void Send(const json& message) {
    if (std::shared_ptr<LiveSocket> socket = _socket.lock())
      socket->Send(message.dump(-1, ' ', false, json::error_handler_t::replace));
  }
  void Close(const std::string& reason) {
    if (std::shared_ptr<LiveSocket> socket = _socket.lock()) socket->Close(reason);
  }

  void OnMessage(std::string_view text) override {
    // Parsing is told not to throw. Malformed text gives a value that is not an object, so it ends
    // with an empty type and the error answer below.
    const json message = json::parse(text, nullptr, false);
    const std::string type = message.is_object() && message.contains("type") && message["type"].is_string()
                                 ? message["type"].get<std::string>()
                                 : "";
    if (type == "ping") {
      Send(json{{"type", "pong"}});
      return;
    }
    // These messages change or read an editor, which belongs to the worker, so they are handed on
    // and answered later. The client must be owned by a shared pointer for shared_from_this to
    // work; Accept creates it so.
    if (type == "run" || type == "move" || type == "journal") {
      _site.Edit(shared_from_this(), message);
      return;
    }
    Send(json{{"type", "error"}, {"message", "this server does not understand that message"}});
  }

  void OnClosed() override { _site.Detach(*this); }

  const std::string& Session() const { return _session; }
  std::uint64_t Page() const { return _page; }

private:
  RepositorySite& _site;
  std::string _session;
  std::string _root;
  std::uint64_t _page;
  std::weak_ptr<LiveSocket> _socket;
};

RepositorySite::RepositorySite(SiteConfig config, SiteFiles files, boost::asio::io_context& network,
                               PlatformWorker& worker)
    : _config(std::move(config)), _files(std::move(files)), _network(network), _worker(worker),
      _sessions(_config.sessions), _signInKey(RandomToken(48).value_or("")), _expiry(network) {
  // The callback is handed on to the network context, because Publish walks the live clients and
  // these are kept there. The change is moved into the posted job, which may run after the caller
  // has gone on.
  _workspaces = std::make_unique<Workspaces>(
      _worker.Context(), [this](const std::string& session, const std::string& root, json changed) {
        boost::asio::post(_network,
                          [this, session, root, changed = std::move(changed)] { Publish(session, root, changed); });
      });
  // The first call finds no session to end yet; it is made to start the timer that repeats it.
  ExpireSessions();
}

RepositorySite::~RepositorySite() {
  // The cancelled wait comes back with an error, on which ExpireSessions does not start another.
  _expiry.cancel();
}

void RepositorySite::CloseSessions() {
  // Clears the workspaces on the calling thread, unlike EndSessions, which posts the removal to
  // the worker. The caller must therefore see to it that the thread is the right one for releasing
  // products.
  _workspaces->Clear();
}

void RepositorySite::Log(const std::string& line) const {
  if (_config.log) *_config.log << "zundrel serve: " << line << std::endl;
}

void RepositorySite::Secure(Response& response, const Peer& peer) const {
  AddSecurityHeaders(response.base(), peer.secure);
}

void RepositorySite::SecureHeaders(http::fields& fields, const Peer& peer) const {
  AddSecurityHeaders(fields, peer.secure);
}

// The order of the tests is the routing. The host is checked before anything else, API calls leave
// before pages are limited to GET, and assets and the sign-in page are answered before a session
// is asked for, so that a browser without one can show them.
void RepositorySite::Handle(Request request, const Peer& peer, Respond respond) {
  Call call{std::move(request), peer, std::move(respond), {}, {}, 11};
  call.version = call.request.version();
  // Taken from the request inside the call, since the parameter has been moved from. The view
  // stays valid while the call keeps that request.
  const std::string_view target = call.request.target();
  call.path = std::string(PathOf(target));
  call.query = QueryOf(target);
  // A name rebound to this machine by another site's page (DNS rebinding) sends its own Host.
  if (!_config.origins.HostAllowed(call.request))
    return call.Answer(TextAnswer(http::status::misdirected_request,
                                  "This server answers only for its own address (zundrel serve --origin).",
                                  call.version));
  if (call.path.rfind("/api/", 0) == 0) return Api(call);
  if (call.request.method() != http::verb::get)
    return call.Answer(TextAnswer(http::status::method_not_allowed, "Pages are only read.", call.version));
  if (call.path.rfind("/assets/", 0) == 0) return Asset(call);
  // This comes before the session check because the browser that opens the start-up address
  // usually has no session yet. With PostgreSQL a token in the address is ignored.
  if (call.path == "/" && call.query.count("token") && IsSqlite()) return TokenSignIn(call, call.Query("token"));
  if (call.path == "/sign-in") return Page(call, IsSqlite() ? "unauthorized.html" : "sign-in.html");
  std::optional<Response> refusal;
  const bool signedIn = SessionOf(call, refusal) != nullptr;
  if (call.path == "/" || call.path == "/product") {
    if (!signedIn) return Unauthorized(call);
    return Page(call, call.path == "/" ? "products.html" : "product.html");
  }
  call.Answer(TextAnswer(http::status::not_found, "There is no such page.", call.version));
}

// Answers without looking at the session, so the caller decides whether the file may be shown.
void RepositorySite::Page(const Call& call, const std::string& file) {
  const SiteFile* page = _files.Find(file);
  if (!page) return call.Answer(TextAnswer(http::status::not_found, "There is no such page.", call.version));
  Response response{http::status::ok, call.version};
  response.set(http::field::content_type, page->contentType);
  response.body() = page->content;
  response.prepare_payload();
  call.Answer(std::move(response));
}

void RepositorySite::Asset(const Call& call) {
  const std::string name = call.path.substr(std::string_view("/assets/").size());
  // Pages are answered only through their routes, which check the session.
  if (name.find(".html") != std::string::npos)
    return call.Answer(TextAnswer(http::status::not_found, "There is no such file.", call.version));
  Page(call, name);
}

void RepositorySite::Unauthorized(const Call& call) {
  // With PostgreSQL there is a form to go to. With SQLite a session starts from the printed
  // address, so the browser gets a 401 and a page that says so, or one plain line when that page
  // is not among the files.
  if (!IsSqlite()) return call.Answer(Redirect("/sign-in", call.version));
  const SiteFile* page = _files.Find("unauthorized.html");
  Response response{http::status::unauthorized, call.version};
  response.set(http::field::content_type, page ? page->contentType : "text/plain; charset=utf-8");
  response.body() = page ? page->content : "Open the address zundrel serve printed when it started.\n";
  response.prepare_payload();
  call.Answer(std::move(response));
}

// A null result comes with the refusal filled in, which Api relies on when it dereferences it. The
// call also takes one token from the session's request rate, so it should be made once for a
// request.
BrowserSession* RepositorySite::SessionOf(const Call& call, std::optional<Response>& refusal) {
  BrowserSession* session = _sessions.Find(CookieOf(call.request, SessionCookieName(_config.tls)));
  if (!session) {
    refusal = JsonError(http::status::unauthorized,
                        IsSqlite() ? "Not signed in: open the address zundrel serve printed when it started."
                                   : "Not signed in, or the session has ended: sign in again.",
                        call.version);
    return nullptr;
  }
  if (!session->requests.Take()) {
    refusal = JsonError(http::status::too_many_requests, "Too many requests a second from this session; slow down.",
                        call.version);
    return nullptr;
  }
  return session;
}

std::string RepositorySite::FullMessage() const {
  return "The server already keeps " + std::to_string(_config.sessions.sessions) +
         " browser sessions, the most it keeps (zundrel serve --max-sessions); try again when one has ended (a "
         "session ends after " +
         std::to_string(_config.sessions.idle.count()) + " minutes unused).";
}

// Starts in three steps: the session is created here, its workspace is made on the worker, and
// `done` is called back on the network context. As `done` comes last, the browser gets its cookie
// when the workspace is already there for its first request. An empty id tells `done` that it
// failed.
void RepositorySite::StartSession(const std::string& user, std::shared_ptr<qor::Repository> repository,
                                  std::function<void(const std::string&, const std::string&)> done) {
  BrowserSession* session = _sessions.Create(user);
  if (!session) return done("", _sessions.Full() ? FullMessage() : "The server could not draw a session id.");
  // The later steps carry the id and not the pointer, because the session may have ended by the
  // time they run.
  const std::string id = session->id;
  _worker.Post([this, id, user, repository = std::move(repository), done = std::move(done)]() mutable {
    std::string error;
    // TokenSignIn passes no repository, so one is opened here with the server's own address.
    // SignIn passes the connection the user has just signed in on, which is kept.
    if (!repository) repository = qor::Repository::Open(_config.repository, qor::Repository::OpenMode::Existing, error);
    if (repository)
      _workspaces->Add(id, std::make_unique<Workspace>(std::move(repository), user, _config.settings,
                                                       _config.workspaces, _workspaces->Copies()));
    boost::asio::post(_network, [this, id, error, done = std::move(done)] {
      // The session was created before the repository was opened, so a failure has to end it
      // again; otherwise it would take up a place without a workspace. The password in the address
      // is masked both in the log and in the answer.
      if (!error.empty()) {
        _sessions.End(id);
        Log("a session could not open the repository: " + qor::MaskPassword(error));
        return done("", qor::MaskPassword(error));
      }
      done(id, "");
    });
  });
}

void RepositorySite::TokenSignIn(const Call& call, const std::string& token) {
  // Asked before the token is compared, so that an address with too many failures is turned away
  // even when its next token is right.
  if (!_attempts.MayTry(call.peer.address))
    return call.Answer(TextAnswer(http::status::too_many_requests,
                                  "Too many wrong tokens from this address; wait a minute.", call.version));
  if (!SameSecret(token, _config.token)) {
    _attempts.Failed(call.peer.address);
    Log("a wrong token from " + call.peer.address + " was refused");
    return Unauthorized(call);
  }
  // A browser already signed in keeps its session.
  std::optional<Response> ignored;
  if (SessionOf(call, ignored)) return call.Answer(Redirect("/", call.version));
  // The session starts later, when Handle and its call are gone, so the answer goes through a
  // copy.
  const Call answer = call;
  StartSession(_config.author, nullptr, [this, answer](const std::string& id, const std::string& refusal) {
    if (id.empty()) return answer.Answer(TextAnswer(http::status::service_unavailable, refusal, answer.version));
    Log("a browser from " + answer.peer.address + " opened the start-up address; its session is on");
    // The redirect to the plain start page takes the token out of the browser's address. The
    // cookie's age is given in seconds: a lifetime of 12 hours gives 43200.
    Response response = Redirect("/", answer.version);
    response.set(http::field::set_cookie, CookieHeader(SessionCookieName(_config.tls), id, _config.tls,
                                                       static_cast<long>(_config.sessions.lifetime.count() * 3600)));
    answer.Answer(std::move(response));
  });
}

// Null means that the change may go ahead. The caller passes the token it expects: the session's
// own for signed-in changes, or the signed nonce for a sign-in, when there is no session yet.
std::optional<Response> RepositorySite::ChangeRefused(const Call& call, const std::string& csrf) const {
  if (call.request.method() != http::verb::post)
    return JsonError(http::status::method_not_allowed, "Changes are sent with POST.", call.version);
  if (!_config.origins.OriginAllowed(call.request))
    return JsonError(http::status::forbidden, "Refused: the request does not come from this server's pages.",
                     call.version);
  // The start of the header is compared, so "application/json; charset=utf-8" passes. A plain HTML
  // form cannot send this type, which keeps forms on other sites out.
  if (HeaderOf(call.request, http::field::content_type).rfind("application/json", 0) != 0)
    return JsonError(http::status::unsupported_media_type, "Refused: changes are sent as JSON.", call.version);
  if (!SameSecret(HeaderOf(call.request, "X-CSRF-Token"), csrf))
    return JsonError(http::status::forbidden, "Refused: the request lacks this page's CSRF token; reload the page.",
                     call.version);
  return std::nullopt;
}

void RepositorySite::Api(Call& call) {
  const std::string& path = call.path;
  const http::verb method = call.request.method();
  // Sign-in is routed before the session is looked up, because whoever calls it has none. With
  // SQLite the path goes on like another call and ends as unknown.
  if (path == "/api/sign-in" && !IsSqlite()) return method == http::verb::get ? SignInToken(call) : SignIn(call);
  std::optional<Response> refusal;
  BrowserSession* session = SessionOf(call, refusal);
  if (!session) return call.Answer(std::move(*refusal));
  // The calls that change something come before the test for GET; ChangeRefused makes its own test
  // of the method.
  if (path == "/api/sign-out") return SignOut(call, *session);
  if (path == "/api/revert") return Revert(call, *session);
  if (path == "/api/merge") return Merge(call, *session);
  if (method != http::verb::get)
    return call.Answer(JsonError(http::status::method_not_allowed, "This call only reads.", call.version));

  // Answered at once, without the worker, since it needs the session and the configuration and no
  // product. It gives the page the CSRF token it must send back with changes and when it opens its
  // live channel.
  if (path == "/api/session")
    return call.Answer(JsonAnswer(http::status::ok,
                                  json{{"user", session->user},
                                       {"store", IsSqlite() ? "sqlite" : "postgresql"},
                                       {"repository", qor::MaskPassword(_config.repository.url)},
                                       {"csrf", session->csrf},
                                       {"locale", _config.settings.locale.empty() ? "en" : _config.settings.locale},
                                       {"signOut", !IsSqlite()}},
                                  call.version));
  const std::string root = call.Query("root");
  if (path == "/api/products") {
    return OnWorkspace(call, *session, [](Workspace& workspace, unsigned version) {
      std::string error;
      qor::Repository& repository = workspace.Repository();
      const std::vector<std::string> roots = repository.Roots(error);
      json products = json::array();
      for (const std::string& each : roots) {
        const std::int64_t head = repository.Head(each, error);
        const std::optional<qor::RevisionInfo> info = repository.Revision(each, head, error);
        products.push_back(json{{"root", each},
                                {"revision", head},
                                {"author", info ? info->author : ""},
                                {"time", info ? info->time : ""},
                                {"command", info ? info->command : ""}});
      }
      if (!error.empty()) return JsonError(http::status::bad_gateway, error, version);
      return JsonAnswer(http::status::ok, json{{"repository", repository.Shown()}, {"products", products}}, version);
    });
  }
  if (root.empty()) return call.Answer(JsonError(http::status::bad_request, "Name a product (root=).", call.version));
  // Every read of a product goes through the session's view of it, opened on first use.
  auto onView = [this, &call, session, root](std::function<std::optional<json>(ProductView&, std::string&)> read) {
    // The root and the read function are moved or copied into the job, because it runs on the
    // worker after this function has returned.
    OnWorkspace(call, *session, [root, read = std::move(read)](Workspace& workspace, unsigned version) {
      std::string error;
      ViewRefusal refusal = ViewRefusal::None;
      ProductView* view = workspace.View(root, error, refusal);
      // A product over the memory limit is answered with 503, since it exists but this server
      // cannot hold it; another failure to open the view is a 404.
      if (!view)
        return JsonError(refusal == ViewRefusal::TooLarge ? http::status::service_unavailable : http::status::not_found,
                         error, version);
      std::optional<json> answer = read(*view, error);
      if (!answer) return JsonError(http::status::not_found, error, version);
      return JsonAnswer(http::status::ok, *answer, version);
    });
  };
  if (path == "/api/product") return onView([](ProductView& view, std::string&) { return view.Summary(); });
  if (path == "/api/tree") {
    const std::string node = call.Query("path");
    return onView([node](ProductView& view, std::string& error) { return view.TreeChildren(node, error); });
  }
  if (path == "/api/history") {
    const std::string parameter = call.Query("path");
    return onView([parameter](ProductView& view, std::string& error) { return view.History(parameter, error); });
  }
  if (path == "/api/compare") {
    const std::string other = call.Query("with");
    return onView([other](ProductView& view, std::string& error) { return view.Compare(other, error); });
  }
  if (path == "/api/rows") {
    const std::optional<std::int64_t> from = WholeNumber(call.Query("from").empty() ? "0" : call.Query("from"));
    const std::optional<std::int64_t> count = WholeNumber(call.Query("count").empty() ? "100" : call.Query("count"));
    // The start is refused above the range of int because it is cast below. The count needs no
    // such test, as it is cut to the largest window first: count=2000 gives 500 rows.
    if (!from || !count || *from < 0 || *count < 0 || *from > std::numeric_limits<int>::max())
      return call.Answer(JsonError(http::status::bad_request, "from= and count= are whole numbers.", call.version));
    const int first = static_cast<int>(*from);
    const int window = static_cast<int>(std::min<std::int64_t>(*count, kMaxWindow));
    const std::string scope = call.Query("scope");
    const std::string filter = call.Query("filter");
    return onView([scope, filter, first, window](ProductView& view, std::string& error) {
      return view.Rows(scope, filter, first, window, error);
    });
  }
  call.Answer(JsonError(http::status::not_found, "There is no such call.", call.version));
}

// Hands the job to the worker, where the workspaces live. The session is passed on by its id, and
// the answer is sent from the worker's thread, so `respond` must be callable from there.
void RepositorySite::OnWorkspace(const Call& call, const BrowserSession& session,
                                 std::function<Response(Workspace&, unsigned)> job) {
  _worker.Post([this, id = session.id, respond = call.respond, version = call.version, job = std::move(job)] {
    // Looked up when the job runs and not when it is posted, because the session may end in
    // between.
    Workspace* workspace = _workspaces->Find(id);
    if (!workspace)
      return respond(JsonError(http::status::unauthorized, "The session has ended: sign in again.", version));
    // An allocation that fails in the job is answered as an error, so that the browser is not left
    // waiting and the exception does not reach the worker's loop.
    try {
      respond(job(*workspace, version));
    } catch (const std::bad_alloc&) {
      respond(JsonError(http::status::service_unavailable, "The server ran out of memory for this request.", version));
    }
  });
}

void RepositorySite::Revert(const Call& call, const BrowserSession& session) {
  if (std::optional<Response> refused = ChangeRefused(call, session.csrf)) return call.Answer(std::move(*refused));
  const json body = json::parse(call.request.body(), nullptr, false);
  // The tests run from left to right, so a value is read after its kind has been checked. A
  // fraction or a text is refused as a revision, and so are 0 and negative numbers.
  if (!body.is_object() || !body.contains("root") || !body["root"].is_string() || !body.contains("revision") ||
      !body["revision"].is_number_integer() || body["revision"].get<std::int64_t>() < 1)
    return call.Answer(JsonError(http::status::bad_request,
                                 "A revert names a product (root) and a revision (a whole number from 1).",
                                 call.version));
  const std::string root = body["root"].get<std::string>();
  const std::int64_t revision = body["revision"].get<std::int64_t>();
  OnWorkspace(call, session, [this, root, revision](Workspace& workspace, unsigned version) {
    const qor::CommitOutcome outcome = workspace.Repository().Revert(root, revision, workspace.Author());
    if (!outcome.Committed()) {
      Log(qor::EscapeControls(workspace.Author()) + "'s revert of revision " + std::to_string(revision) + " of " +
          qor::EscapeControls(root) + " was not made: " + qor::EscapeControls(outcome.message));
      // A revert the repository refused is a conflict the user can act on; another failure is
      // answered as 502, a fault behind this server.
      const bool refused = outcome.result == qor::CommitOutcome::Result::Refused;
      return JsonAnswer(refused ? http::status::conflict : http::status::bad_gateway,
                        json{{"result", refused ? "refused" : "failed"}, {"error", outcome.message}}, version);
    }
    Log(qor::EscapeControls(workspace.Author()) + " reverted revision " + std::to_string(revision) + " of " +
        qor::EscapeControls(root) + " as revision " + std::to_string(outcome.revision));
    // Every session's view of the product brings the revert in, this one's among them.
    _workspaces->RefreshRoot(root);
    return JsonAnswer(http::status::ok,
                      json{{"result", "committed"},
                           {"revision", outcome.revision},
                           {"message", "Revision " + std::to_string(revision) + " reverted as revision " +
                                           std::to_string(outcome.revision) + "."}},
                      version);
  });
}

namespace {

/// The resolutions a merge request names: each {"side": "ours"|"theirs", "path", "field"}, one
/// field of one path as the studio's merge dialog sends them (no path: every conflict).
std::optional<std::vector<qor::MergeResolution>> MergeResolutions(const json& takes) {
  std::vector<qor::MergeResolution> resolutions;
  // No takes at all is a valid request and gives an empty list. Null is kept for a malformed one,
  // so the caller can tell the two apart.
  if (takes.is_null()) return resolutions;
  if (!takes.is_array()) return std::nullopt;
  for (const json& take : takes) {
    if (!take.is_object() || !take.contains("side") || !take["side"].is_string()) return std::nullopt;
    const std::string side = take["side"].get<std::string>();
    if (side != "ours" && side != "theirs") return std::nullopt;
    qor::MergeResolution resolution{side == "ours" ? qor::MergeSide::Ours : qor::MergeSide::Theirs, std::nullopt, ""};
    // Without a path the resolution keeps a null path, which stands for every conflict. An empty
    // path is a different thing, so the optional is set when the request names one.
    if (take.contains("path")) {
      if (!take["path"].is_string()) return std::nullopt;
      resolution.path = take["path"].get<std::string>();
    }
    if (take.contains("field")) {
      if (!take["field"].is_string()) return std::nullopt;
      resolution.field = take["field"].get<std::string>();
    }
    resolutions.push_back(std::move(resolution));
  }
  return resolutions;
}

/// The head of the line `into` ("" for the main line); null when the product has no such line.
std::optional<std::int64_t> LineHead(qor::Repository& repository, const std::string& root, const std::string& into,
                                     std::string& error) {
  for (const qor::LineInfo& line : repository.Lines(root, error))
    if (line.name == into) return line.head;
  // An error from reading the lines is kept as it is. The message about a missing product or
  // branch is written when the lines were read but none has this name.
  if (error.empty())
    error = into.empty() ? "There is no product " + qor::EscapeControls(root) + "."
                         : "There is no branch " + qor::EscapeControls(into) + " of " + qor::EscapeControls(root) + ".";
  return std::nullopt;
}

} // namespace

void RepositorySite::Merge(const Call& call, const BrowserSession& session) {
  if (std::optional<Response> refused = ChangeRefused(call, session.csrf)) return call.Answer(std::move(*refused));
  const json body = json::parse(call.request.body(), nullptr, false);
  // True when the body has a text under this key. It tests for an object itself, so it can be used
  // on a body that failed to parse.
  const auto text = [&body](const char* key) {
    return body.is_object() && body.contains(key) && body[key].is_string();
  };
  std::optional<std::vector<qor::MergeResolution>> resolutions =
      body.is_object() ? MergeResolutions(body.value("take", json())) : std::nullopt;
  // The optional parts may be absent, but when present they must have the right kind: a head sent
  // as text is refused and not taken as missing, which would skip the check against the reviewed
  // revision.
  if (!text("root") || !text("source") || body["source"].get<std::string>().empty() ||
      (body.contains("into") && !text("into")) || (body.contains("head") && !body["head"].is_number_integer()) ||
      !resolutions)
    return call.Answer(JsonError(http::status::bad_request,
                                 "A merge names a product (root), a source (a branch, a version or a revision), "
                                 "optionally a target line (into) and the head it was reviewed at (head), and "
                                 "takes ours or theirs for conflicts (take).",
                                 call.version));
  const std::string root = body["root"].get<std::string>();
  const std::string source = body["source"].get<std::string>();
  const std::string into = body.value("into", std::string());
  const std::optional<std::int64_t> reviewed =
      body.contains("head") ? std::optional<std::int64_t>(body["head"].get<std::int64_t>()) : std::nullopt;
  OnWorkspace(
      call, session,
      [this, root, source, into, reviewed, resolutions = std::move(*resolutions)](Workspace& workspace,
                                                                                  unsigned version) {
        qor::Repository& repository = workspace.Repository();
        std::string error;
        // Read before the merge for three uses: to find out whether the target line exists, to
        // compare it with the reviewed head, and to tell the page in the answer.
        const std::optional<std::int64_t> head = LineHead(repository, root, into, error);
        if (!head) return JsonError(http::status::not_found, error, version);
        qor::ProductAddress from{{}, root, source, 0};
        // A source made of digits is taken as a revision number, as ProductView::Compare does, so
        // a branch named "12" cannot be reached by that name here.
        if (source.find_first_not_of("0123456789") == std::string::npos) {
          from.name.clear();
          // The largest 64-bit number has 19 digits, so up to 18 digits fit without std::stoll
          // throwing. A longer number becomes -1 and is refused just below, together with "0".
          from.revision = source.size() > 18 ? -1 : std::stoll(source);
          if (from.revision < 1)
            return JsonError(http::status::not_found, "There is no revision " + source + ".", version);
        }
        const std::string target = into.empty() ? std::string("the main line") : "branch " + qor::EscapeControls(into);
        // The choices were made against what the target held then: a commit since may have changed a
        // field they decide, so the merge is reviewed again rather than made blind.
        if (reviewed && *reviewed != *head)
          return JsonAnswer(http::status::conflict,
                            json{{"result", "refused"},
                                 {"head", *head},
                                 {"error", "cannot merge " + qor::EscapeControls(source) + " into " + target + ": " +
                                               target + " moved from revision " + std::to_string(*reviewed) +
                                               " to revision " + std::to_string(*head) + "; review the merge again"}},
                            version);
        const qor::LineMergeOutcome outcome = repository.Merge(from, into, resolutions, workspace.Author());
        // The answer starts as the merge's own report, so a refused merge also carries its details
        // to the page. The fields that follow are added to it.
        json answer = json::parse(qor::MergeJson(outcome.merge));
        answer["ancestor"] = outcome.ancestor;
        answer["source"] = outcome.source;
        answer["revision"] = outcome.commit.revision;
        answer["head"] = *head;
        if (!outcome.commit.Committed()) {
          Log(qor::EscapeControls(workspace.Author()) + "'s merge of " + qor::EscapeControls(source) + " into " +
              target + " of " + qor::EscapeControls(root) +
              " was not made: " + qor::EscapeControls(outcome.commit.message));
          // A line that is read-only counts as a refusal too, since trying again would not help as
          // it might after a failure.
          const bool refused = outcome.commit.result == qor::CommitOutcome::Result::Refused ||
                               outcome.commit.result == qor::CommitOutcome::Result::ReadOnly;
          answer["result"] = refused ? "refused" : "failed";
          answer["error"] = outcome.commit.message;
          return JsonAnswer(refused ? http::status::conflict : http::status::bad_gateway, answer, version);
        }
        answer["result"] = "committed";
        // Revision 0 in a committed outcome means that the target already had the changes and no
        // revision was written. There is then nothing to log and nothing for the views to bring
        // in.
        if (outcome.commit.revision == 0) {
          answer["message"] = target + " has every change of " + qor::EscapeControls(source) + ": nothing to merge.";
          return JsonAnswer(http::status::ok, answer, version);
        }
        Log(qor::EscapeControls(workspace.Author()) + " merged " + qor::EscapeControls(source) + " into " + target +
            " of " + qor::EscapeControls(root) + " as revision " + std::to_string(outcome.commit.revision));
        // As after a revert, the sessions' views of this product bring the new revision in.
        _workspaces->RefreshRoot(root);
        answer["message"] = "Merged " + qor::EscapeControls(source) + " into " + target + " as revision " +
                            std::to_string(outcome.commit.revision) + ".";
        return JsonAnswer(http::status::ok, answer, version);
      });
}

// The nonce goes into a cookie and its signature into the answer. SignIn signs the cookie's nonce
// again and compares, so the server keeps nothing for sign-in pages that are opened and left.
void RepositorySite::SignInToken(const Call& call) {
  std::optional<std::string> nonce = RandomToken();
  if (!nonce)
    return call.Answer(
        JsonError(http::status::service_unavailable, "The server could not draw a token.", call.version));
  Response response = JsonAnswer(http::status::ok, json{{"csrf", SignedToken(_signInKey, *nonce)}}, call.version);
  response.set(http::field::set_cookie, CookieHeader(kSignInCookie, *nonce, _config.tls, kSignInCookieSeconds));
  call.Answer(std::move(response));
}

void RepositorySite::SignIn(const Call& call) {
  const std::string nonce = CookieOf(call.request, kSignInCookie);
  if (nonce.empty())
    return call.Answer(
        JsonError(http::status::forbidden, "Refused: reload the sign-in page and try again.", call.version));
  // The expected token is computed from the cookie with the same key, so cookie and header must
  // come from the same call of SignInToken. A restart with a new key makes pages opened earlier
  // fail here, and reloading them helps.
  if (std::optional<Response> refused = ChangeRefused(call, SignedToken(_signInKey, nonce)))
    return call.Answer(std::move(*refused));
  if (!_attempts.MayTry(call.peer.address))
    return call.Answer(JsonError(http::status::too_many_requests,
                                 "Too many failed sign-ins from this address; wait a minute.", call.version));
  const json body = json::parse(call.request.body(), nullptr, false);
  const bool wellFormed = body.is_object() && body.contains("user") && body["user"].is_string() &&
                          body.contains("password") && body["password"].is_string();
  const std::string user = wellFormed ? body["user"].get<std::string>() : "";
  const std::string password = wellFormed ? body["password"].get<std::string>() : "";
  if (const std::string problem = CredentialsProblem(user, password); !problem.empty())
    return call.Answer(JsonError(http::status::bad_request, problem, call.version));
  // Asked before the database is tried, to spare a connection that could not be used. StartSession
  // meets the limit again, because other sign-ins may finish while this one waits.
  if (_sessions.Full()) return call.Answer(JsonError(http::status::service_unavailable, FullMessage(), call.version));
  const Call answer = call;
  // Connecting to the database can take long, so it is done on the worker. The result comes back
  // to the network context, where the attempts and the sessions are kept.
  _worker.Post([this, answer, user, password] {
    SignInResult result = SignInToPostgres(_config.repository.url, user, password);
    boost::asio::post(_network, [this, answer, user, result = std::move(result)]() mutable {
      if (!result.repository) {
        // Failures that are not about the credentials, such as a database that cannot be reached,
        // do not count against the address.
        if (result.badCredentials) _attempts.Failed(answer.peer.address);
        Log("the sign-in of " + qor::EscapeControls(user) + " from " + answer.peer.address +
            " was refused: " + result.logged);
        return answer.Answer(JsonError(http::status::unauthorized, result.refusal, answer.version));
      }
      StartSession(user, std::move(result.repository),
                   [this, answer, user](const std::string& id, const std::string& refusal) {
                     if (id.empty())
                       return answer.Answer(JsonError(http::status::service_unavailable, refusal, answer.version));
                     Log(qor::EscapeControls(user) + " signed in from " + answer.peer.address);
                     Response response = JsonAnswer(http::status::ok, json{{"user", user}}, answer.version);
                     // Two cookies are sent, so each header is inserted; `set` would replace the
                     // first with the second. The second one is empty with an age of 0, which
                     // removes the nonce that has now been used.
                     response.insert(http::field::set_cookie,
                                     CookieHeader(SessionCookieName(_config.tls), id, _config.tls,
                                                  static_cast<long>(_config.sessions.lifetime.count() * 3600)));
                     response.insert(http::field::set_cookie, CookieHeader(kSignInCookie, "", _config.tls, 0));
                     answer.Answer(std::move(response));
                   });
    });
  });
}

void RepositorySite::SignOut(const Call& call, BrowserSession& session) {
  if (std::optional<Response> refused = ChangeRefused(call, session.csrf)) return call.Answer(std::move(*refused));
  // Copied because EndSessions ends the session this reference points to. For the same reason the
  // user's name is logged before that call.
  const std::string id = session.id;
  Log(qor::EscapeControls(session.user) + " signed out");
  EndSessions({id});
  Response response = JsonAnswer(http::status::ok, json{{"signedOut", true}}, call.version);
  response.set(http::field::set_cookie, CookieHeader(SessionCookieName(_config.tls), "", _config.tls, 0));
  call.Answer(std::move(response));
}

// Decides on an upgrade before the channel exists. A refusal carries the answer to send, while an
// accepted one carries `attach`, which is called with the socket and gives back its listener.
Site::Upgrade RepositorySite::Accept(const Request& request, const Peer& peer) {
  const unsigned version = request.version();
  auto refuse = [version](http::status status, const std::string& text) {
    Upgrade upgrade;
    upgrade.refusal = TextAnswer(status, text, version);
    return upgrade;
  };
  const std::string_view target = request.target();
  if (!_config.origins.HostAllowed(request))
    return refuse(http::status::misdirected_request, "This server answers only for its own address.");
  if (PathOf(target) != "/api/live") return refuse(http::status::not_found, "There is no such channel.");
  // A WebSocket is not held by the browser to its page's origin: the server checks it.
  if (!_config.origins.OriginAllowed(request))
    return refuse(http::status::forbidden, "Refused: the channel is not opened by this server's pages.");
  BrowserSession* session = _sessions.Find(CookieOf(request, SessionCookieName(_config.tls)));
  if (!session) return refuse(http::status::unauthorized, "Not signed in.");
  const std::map<std::string, std::string> query = QueryOf(target);
  const auto csrf = query.find("csrf");
  // The token comes in the address because a browser's WebSocket cannot send headers of the page's
  // choosing, so the X-CSRF-Token header of the other changes is not available here.
  if (csrf == query.end() || !SameSecret(csrf->second, session->csrf))
    return refuse(http::status::forbidden, "Refused: the channel lacks this page's CSRF token.");
  const auto root = query.find("root");
  if (root == query.end() || root->second.empty()) return refuse(http::status::bad_request, "Name a product (root=).");
  (void)peer;
  Upgrade upgrade;
  // Takes copies of the id and the root, since it runs after this function. The session may have
  // ended by then, so it is looked up again before its sockets are counted.
  upgrade.attach = [this, id = session->id, root = root->second](std::shared_ptr<LiveSocket> socket) {
    // Each channel gets a page number of its own. Two tabs of one session on the same product
    // therefore have separate editors on the worker.
    auto client = std::make_shared<LiveClient>(*this, id, root, ++_pages, socket);
    _live.emplace(id, client);
    if (BrowserSession* owner = _sessions.Find(id)) ++owner->liveSockets;
    return client;
  };
  return upgrade;
}

void RepositorySite::Detach(LiveClient& client) {
  // A session can have several pages open, so the client is found by its address among those of
  // the session. The count is lowered where the entry is erased, which keeps it in step with
  // `attach`; a client already removed changes nothing.
  auto [first, last] = _live.equal_range(client.Session());
  for (auto live = first; live != last; ++live) {
    if (live->second.get() != &client) continue;
    _live.erase(live);
    if (BrowserSession* owner = _sessions.Find(client.Session())) --owner->liveSockets;
    // The page is gone: so is its command, with its panel, and its copy of the product.
    _worker.Post([this, session = client.Session(), page = client.Page()] {
      if (Workspace* workspace = _workspaces->Find(session)) workspace->CloseEditor(page);
    });
    return;
  }
}

void RepositorySite::Edit(const std::shared_ptr<LiveClient>& client, const json& message) {
  // OnMessage has already checked that the type is a text, so it is read without a test. The other
  // fields come unchecked from the page and fall back to null, an empty path or false.
  const std::string type = message["type"].get<std::string>();
  const json commands = message.contains("commands") ? message["commands"] : json();
  const std::string path =
      message.contains("path") && message["path"].is_string() ? message["path"].get<std::string>() : "";
  const bool up = message.contains("up") && message["up"].is_boolean() && message["up"].get<bool>();
  // The page matches each answer to what it sent.
  const json request =
      message.contains("request") && message["request"].is_number_integer() ? message["request"] : json();
  // The client is held weakly while the job waits: the page may close meanwhile, and its answer is
  // then dropped. The session, page and root are copied, so the job does not need the client to do
  // its work.
  _worker.Post([this, weak = std::weak_ptr<LiveClient>(client), session = client->Session(), page = client->Page(),
                root = client->Root(), type, commands, path, up, request] {
    json answer;
    try {
      answer = EditOnWorkspace(session, page, root, type, commands, path, up);
    } catch (const std::bad_alloc&) {
      answer = json{{"type", "panel"}, {"error", "The server ran out of memory for this request."}};
    }
    // Added here and not in EditOnWorkspace, so that error answers carry it too. It is null when
    // the page sent no whole number.
    answer["request"] = request;
    boost::asio::post(_network, [weak, answer = std::move(answer)] {
      if (std::shared_ptr<LiveClient> live = weak.lock()) live->Send(answer);
    });
  });
}

// Runs on the worker. The editor is found by the page's number, and it holds what the page is
// changing from one message to the next. Failures come back as a panel message with an error, so
// the page handles them like other answers.
json RepositorySite::EditOnWorkspace(const std::string& session, std::uint64_t page, const std::string& root,
                                     const std::string& type, const json& commands, const std::string& path, bool up) {
  Workspace* workspace = _workspaces->Find(session);
  if (!workspace) return json{{"type", "panel"}, {"error", "The session has ended: sign in again."}};
  std::string error;
  ViewRefusal refusal = ViewRefusal::None;
  PageEditor* editor = workspace->Editor(page, root, qor::MaskPassword(_config.repository.url), error, refusal);
  if (!editor) return json{{"type", "panel"}, {"error", error}};
  // Returns before the test for a commit below, since reading the journal changes nothing.
  if (type == "journal") return json{{"type", "journal"}, {"text", editor->Journal()}};
  json answer = type == "run" ? editor->Run(commands) : editor->Move(path, up);
  answer["type"] = "panel";
  // Asked after the run or move, because either may have ended the command with a commit. A change
  // that was settled in another way is logged with its message, and no view needs a refresh.
  if (editor->Committed()) {
    Log(qor::EscapeControls(workspace->Author()) + " committed revision " +
        std::to_string(answer.value("revision", 0)) + " of " + qor::EscapeControls(root));
    // Every session's view of the product brings the revision in, this page's among them.
    _workspaces->RefreshRoot(root);
  } else if (answer.contains("settled") && answer["settled"].value("result", "") != "committed") {
    Log(qor::EscapeControls(workspace->Author()) + "'s change of " + qor::EscapeControls(root) +
        " was not committed: " + qor::EscapeControls(answer["settled"].value("message", "")));
  }
  return answer;
}

// Runs on the network context, where the constructor's callback posts it. One session may show
// several products, so the message goes to its pages on this root; pages on others are passed
// over.
void RepositorySite::Publish(const std::string& session, const std::string& root, const json& changed) {
  json message = changed;
  // A change with an error comes from a copy that could not be brought forward, and the page is
  // told of trouble instead of a new revision.
  message["type"] = changed.contains("error") ? "trouble" : "revision";
  auto [first, last] = _live.equal_range(session);
  for (auto live = first; live != last; ++live)
    if (live->second->Root() == root) live->second->Send(message);
}

void RepositorySite::EndSessions(const std::vector<std::string>& ids) {
  if (ids.empty()) return;
  for (const std::string& id : ids) {
    _sessions.End(id);
    auto [first, last] = _live.equal_range(id);
    // The clients are gathered before they are closed: closing can lead to OnClosed and Detach,
    // which erases from the map this loop would still be walking. The shared pointers also keep
    // the clients alive until the end.
    std::vector<std::shared_ptr<LiveClient>> clients;
    for (auto live = first; live != last; ++live)
      clients.push_back(live->second);
    for (const std::shared_ptr<LiveClient>& client : clients)
      client->Close("the session has ended");
  }
  // The sessions end at once, so new requests are refused, while the workspaces are removed on the
  // worker, where their products must be released. A job that runs after the removal finds no
  // workspace and answers that the session has ended.
  _worker.Post([this, ids] {
    for (const std::string& id : ids)
      _workspaces->Remove(id);
  });
}

void RepositorySite::ExpireSessions() {
  // Also called from the constructor, when the list is empty and EndSessions returns without
  // posting anything.
  EndSessions(_sessions.Expire());
  _expiry.expires_after(kExpiryInterval);
  // The wait is started anew from its own handler, so the check repeats every 30 seconds until the
  // timer is cancelled.
  _expiry.async_wait([this](boost::system::error_code error) {
    if (!error) ExpireSessions();
  });
}

} // namespace zundrel::web
