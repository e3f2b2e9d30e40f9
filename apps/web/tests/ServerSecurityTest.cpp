// zundrel serve refuses what it must: no product data without a session, no session without the
// token or the database's password, no change without the page's CSRF token and the server's own
// Origin, nothing larger or faster than its limits; and every answer carries its policy headers.
// Each refusal leaves the repository as it was.
#include "WebTestSupport.h"

#include "PostgresCluster.h"

#include <boost/beast/websocket.hpp>

namespace zundrel::web::testing {
namespace {

// Prepares a SQLite repository with revision 2 as its head and leaves starting the server to each
// test, because the limits under test are settings fixed at the start. A test signs in, fetches
// the session's CSRF token with CsrfOf and builds a complete set of headers with SignedIn, then
// spoils one part at a time. Head reads the stored revision past the server, which is how a
// refusal is shown to have written nothing.
class SqliteServer : public ::testing::Test {
protected:
  void SetUp() override {
    _url = "sqlite:" + (_folder.Path() / "team.db").string();
    Import(_url, kPlate);
    // Revision 2, the one the tests try to revert: a head of 2 afterwards means nothing was
    // written, and 3 means the revert went through.
    EditAs(_folder.Path(), "Plate/Length", "20", "bob");
  }
  // A fresh copy for each call, so a test can lower a limit in its own without touching another's.
  ServeSettings Settings() const {
    ServeSettings settings;
    settings.url = _url;
    return settings;
  }
  // Opens the repository anew for each call, so the number comes from the database and not from
  // anything the server keeps in memory.
  std::int64_t Head() const {
    std::string error;
    return OpenRepository(_url, qor::Repository::OpenMode::Existing)->Head("Plate", error);
  }
  // The four headers that a change is accepted with. The values are not checked here, so a test
  // can pass in a wrong token on purpose.
  Headers SignedIn(const ServedRepository& server, const std::string& cookie, const std::string& csrf) const {
    return {
        {"Cookie", cookie}, {"Origin", server.Origin()}, {"Content-Type", "application/json"}, {"X-CSRF-Token", csrf}};
  }
  // The token belongs to the session of this cookie. An answer without one gives an empty string,
  // and the failure then shows in the caller's checks.
  static std::string CsrfOf(const ServedRepository& server, const std::string& cookie) {
    return Call(server.Port(), http::verb::get, "/api/session", {{"Cookie", cookie}}).Json().value("csrf", "");
  }

  Scratch _folder;
  std::string _url;
};

TEST_F(SqliteServer, ShowsNoProductDataWithoutASession) {
  ServedRepository server(Settings());
  ASSERT_TRUE(server.Started()) << server.Error();
  // The right cookie name with an id that no sign-in gave out.
  const std::string wrongCookie = "zundrel_session=" + std::string(32, 'A');
  for (const char* target :
       {"/", "/product?root=Plate", "/api/products", "/api/product?root=Plate", "/api/rows?root=Plate",
        "/api/tree?root=Plate&path=Plate", "/api/history?root=Plate&path=Plate/Length", "/api/session"}) {
    // A missing cookie and an unknown one must be answered alike.
    for (const Headers& headers : {Headers{}, Headers{{"Cookie", wrongCookie}}}) {
      const Answer answer = Call(server.Port(), http::verb::get, target, headers);
      EXPECT_EQ(answer.status, 401u) << target;
      // The refusal itself must not leak: neither the parameter's name nor 0.0125, the imported
      // length, which the history still holds as the value before bob's edit.
      EXPECT_EQ(answer.body.find("Length"), std::string::npos) << target << ": " << answer.body;
      EXPECT_EQ(answer.body.find("0.0125"), std::string::npos) << target;
      // A refused request must not be handed a session on the way.
      EXPECT_TRUE(answer.Header("Set-Cookie").empty()) << target;
    }
  }
}

TEST_F(SqliteServer, OpensASessionOnlyForTheStartUpToken) {
  ServedRepository server(Settings());
  ASSERT_TRUE(server.Started()) << server.Error();
  const std::string token = server.Token();
  ASSERT_GE(token.size(), 16u);
  // The URL-safe alphabet: the token goes into the query of the start address without any
  // escaping.
  EXPECT_EQ(token.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_-"),
            std::string::npos);
  std::string wrong = token;
  // Turns the last character into A, or into B if it was A already, so the result differs from the
  // token whatever that is.
  wrong.back() = wrong.back() == 'A' ? 'B' : 'A';
  // No token, one wrong character, a shortened token, a lengthened one, and the right token under
  // a parameter name in another case. Wrong tokens are counted for each address and lead to 429,
  // so a long list of further cases here could also block the right token that follows.
  for (const std::string& target :
       std::vector<std::string>{"/?token=", "/?token=" + wrong, "/?token=" + token.substr(0, 16),
                                "/?token=" + token + "x", "/?Token=" + token}) {
    const Answer answer = Call(server.Port(), http::verb::get, target);
    EXPECT_EQ(answer.status, 401u) << target;
    EXPECT_TRUE(answer.Header("Set-Cookie").empty()) << target;
  }
  const Answer opened = Call(server.Port(), http::verb::get, server.StartTarget());
  EXPECT_EQ(opened.status, 303u);
  // The address the browser goes on to holds no token.
  EXPECT_EQ(opened.Header("Location"), "/");
  const std::string cookie = opened.Header("Set-Cookie");
  // HttpOnly keeps the cookie from scripts, and SameSite=Strict keeps the browser from sending it
  // with requests that another site starts.
  EXPECT_NE(cookie.find("HttpOnly"), std::string::npos) << cookie;
  EXPECT_NE(cookie.find("SameSite=Strict"), std::string::npos) << cookie;
  EXPECT_EQ(cookie.find("Secure"), std::string::npos) << "no Secure cookie in the clear: " << cookie;
  EXPECT_EQ(cookie.find(token), std::string::npos) << "the session id is not the token";
  // A browser sends back the name and value alone, so everything from the first semicolon on, the
  // attributes, is cut off.
  const Answer products =
      Call(server.Port(), http::verb::get, "/api/products", {{"Cookie", cookie.substr(0, cookie.find(';'))}});
  EXPECT_EQ(products.status, 200u);
  EXPECT_EQ(products.Json()["products"][0]["root"], "Plate");
}

TEST_F(SqliteServer, RefusesWrongTokensFromAnAddressThatKeepsGuessing) {
  ServedRepository server(Settings());
  ASSERT_TRUE(server.Started()) << server.Error();
  unsigned lastStatus = 0;
  // Only the last status counts: twelve wrong tokens must be enough to reach the limit, and where
  // exactly it lies is left open.
  for (int attempt = 0; attempt < 12; ++attempt)
    lastStatus = Call(server.Port(), http::verb::get, "/?token=" + std::string(32, 'x')).status;
  EXPECT_EQ(lastStatus, 429u);
  // Even the right token waits now: guessing is not rewarded with a way to tell.
  EXPECT_EQ(Call(server.Port(), http::verb::get, server.StartTarget()).status, 429u);
}

TEST_F(SqliteServer, ChangesNeedTheCsrfTokenTheOriginAndJson) {
  ServedRepository server(Settings());
  ASSERT_TRUE(server.Started()) << server.Error();
  const std::string cookie = server.SignIn();
  const std::string csrf = CsrfOf(server, cookie);
  // The wrong token below is 32 characters as well, so it is refused for its content and not for
  // its length.
  ASSERT_EQ(csrf.size(), 32u);
  // The same valid body goes with each attempt, so the headers alone decide the outcome.
  const std::string body = R"({"root": "Plate", "revision": 2})";
  struct Refused {
    const char* name;
    Headers headers;
    unsigned status;
  };
  // Each case departs from the accepted headers in one point. The content type matters because an
  // HTML form can send text/plain to another site without the browser asking that site first,
  // which it cannot do with application/json. Without a session the answer is 401 even though the
  // token is a real one.
  const Refused refusals[] = {
      {"no CSRF token", {{"Cookie", cookie}, {"Origin", server.Origin()}, {"Content-Type", "application/json"}}, 403},
      {"a wrong CSRF token", SignedIn(server, cookie, std::string(32, 'A')), 403},
      {"no Origin", {{"Cookie", cookie}, {"Content-Type", "application/json"}, {"X-CSRF-Token", csrf}}, 403},
      {"another Origin",
       {{"Cookie", cookie},
        {"Origin", "http://evil.example"},
        {"Content-Type", "application/json"},
        {"X-CSRF-Token", csrf}},
       403},
      {"a form's body",
       {{"Cookie", cookie}, {"Origin", server.Origin()}, {"Content-Type", "text/plain"}, {"X-CSRF-Token", csrf}},
       415},
      {"no session", {{"Origin", server.Origin()}, {"Content-Type", "application/json"}, {"X-CSRF-Token", csrf}}, 401},
  };
  for (const Refused& refused : refusals) {
    const Answer answer = Call(server.Port(), http::verb::post, "/api/revert", refused.headers, body);
    EXPECT_EQ(answer.status, refused.status) << refused.name << ": " << answer.body;
    // Checked after each attempt, so a change that slipped through is reported under the case that
    // caused it.
    EXPECT_EQ(Head(), 2) << refused.name << " changed the repository";
  }
  // A change cannot be made with GET, which a mere link or image address would be enough to send.
  EXPECT_EQ(Call(server.Port(), http::verb::get, "/api/revert?root=Plate&revision=2", {{"Cookie", cookie}}).status,
            405u);
  // The same body with all headers in place succeeds, which shows that the refusals above were not
  // due to the body.
  const Answer reverted = Call(server.Port(), http::verb::post, "/api/revert", SignedIn(server, cookie, csrf), body);
  EXPECT_EQ(reverted.status, 200u) << reverted.body;
  EXPECT_EQ(Head(), 3);
}

TEST_F(SqliteServer, RefusesRequestsLargerThanItsLimitsAndChangesNothing) {
  ServedRepository server(Settings());
  ASSERT_TRUE(server.Started()) << server.Error();
  const std::string cookie = server.SignIn();
  const std::string csrf = CsrfOf(server, cookie);
  // Well-formed JSON with a revision that could be reverted, so only its size, over 200000 bytes,
  // can be the reason for the refusal.
  const std::string large = R"({"root": "Plate", "revision": 2, "padding": ")" + std::string(200000, 'x') + "\"}";
  const Answer body = Call(server.Port(), http::verb::post, "/api/revert", SignedIn(server, cookie, csrf), large);
  EXPECT_EQ(body.status, 413u);
  // Now the other limit: a small valid body, but one header of 20000 characters.
  Headers huge = SignedIn(server, cookie, csrf);
  huge.emplace_back("X-Padding", std::string(20000, 'y'));
  EXPECT_EQ(Call(server.Port(), http::verb::post, "/api/revert", huge, R"({"root": "Plate", "revision": 2})").status,
            431u);
  EXPECT_EQ(Head(), 2);
  // Small enough to be read but not usable: text that is no JSON, a revision given as a string,
  // and revision 0, below the first one.
  for (const std::string& malformed : {std::string("not json"), std::string(R"({"root": "Plate", "revision": "2"})"),
                                       std::string(R"({"root": "Plate", "revision": 0})")}) {
    EXPECT_EQ(Call(server.Port(), http::verb::post, "/api/revert", SignedIn(server, cookie, csrf), malformed).status,
              400u)
        << malformed;
  }
  EXPECT_EQ(Head(), 2);
}

TEST_F(SqliteServer, EveryAnswerCarriesThePolicyHeaders) {
  ServedRepository server(Settings());
  ASSERT_TRUE(server.Started()) << server.Error();
  const std::string cookie = server.SignIn();
  Headers huge{{"X-Padding", std::string(20000, 'y')}};
  // One answer from each way a request can end, including those given before any page is looked
  // up, such as 431 and 421. The order matters: the last two are checked by index below.
  const std::vector<Answer> answers{
      Call(server.Port(), http::verb::get, "/"),                                   // 401
      Call(server.Port(), http::verb::get, server.StartTarget()),                  // 303
      Call(server.Port(), http::verb::get, "/nowhere", {{"Cookie", cookie}}),      // 404
      Call(server.Port(), http::verb::get, "/", {{"Cookie", cookie}}),             // 200, a page
      Call(server.Port(), http::verb::get, "/api/products", {{"Cookie", cookie}}), // 200, data
      Call(server.Port(), http::verb::get, "/assets/site.js"),                     // 200, a script
      Call(server.Port(), http::verb::get, "/", huge),                             // 431, the server's own
      Call(server.Port(), http::verb::get, "/", {{"Host", "evil.example:80"}}),    // 421
  };
  for (const Answer& answer : answers) {
    const std::string policy = answer.Header("Content-Security-Policy");
    EXPECT_NE(policy.find("script-src 'self'"), std::string::npos) << answer.status;
    // Looked for in the whole policy, so inline styles may not be allowed either.
    EXPECT_EQ(policy.find("unsafe-inline"), std::string::npos) << answer.status;
    EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << answer.status;
    EXPECT_EQ(answer.Header("X-Content-Type-Options"), "nosniff") << answer.status;
    EXPECT_EQ(answer.Header("Referrer-Policy"), "no-referrer") << answer.status;
  }
  // Makes sure that these two requests really were turned away early; otherwise the loop would
  // have checked ordinary answers twice.
  EXPECT_EQ(answers[6].status, 431u);
  EXPECT_EQ(answers[7].status, 421u);
  // The site's pages hold no inline script for the policy to let through.
  for (const char* page : {"/", "/product?root=Plate"})
    EXPECT_EQ(Call(server.Port(), http::verb::get, page, {{"Cookie", cookie}}).body.find("<script>"),
              std::string::npos);
}

TEST_F(SqliteServer, AnswersOnlyForItsOwnHost) {
  ServedRepository server(Settings());
  ASSERT_TRUE(server.Started()) << server.Error();
  const std::string cookie = server.SignIn();
  // A page of another site whose name was rebound to 127.0.0.1 sends its own name as the Host.
  const Answer rebound = Call(server.Port(), http::verb::get, "/api/products",
                              {{"Host", "evil.example:" + std::to_string(server.Port())}, {"Cookie", cookie}});
  // Refused although the session cookie is valid: the Host is judged on its own.
  EXPECT_EQ(rebound.status, 421u);
  EXPECT_EQ(rebound.body.find("Plate"), std::string::npos);
  // The same request under the name localhost, with the server's port, is served.
  EXPECT_EQ(Call(server.Port(), http::verb::get, "/api/products",
                 {{"Host", "localhost:" + std::to_string(server.Port())}, {"Cookie", cookie}})
                .status,
            200u);
}

TEST_F(SqliteServer, KeepsNoMoreSessionsThanItsLimitAndSaysSo) {
  ServeSettings settings = Settings();
  // Two, so that the third sign-in is the first one too many.
  settings.sessions.sessions = 2;
  ServedRepository server(settings);
  ASSERT_TRUE(server.Started()) << server.Error();
  // Each sign-in uses the same start-up token, which therefore is not used up by the first.
  EXPECT_FALSE(server.SignIn().empty());
  EXPECT_FALSE(server.SignIn().empty());
  const Answer third = Call(server.Port(), http::verb::get, server.StartTarget());
  // The newcomer is turned away with 503, and the answer names the option that raises the limit,
  // for whoever runs the server.
  EXPECT_EQ(third.status, 503u);
  EXPECT_NE(third.body.find("--max-sessions"), std::string::npos) << third.body;
  EXPECT_TRUE(third.Header("Set-Cookie").empty());
}

TEST_F(SqliteServer, RefusesAProductLargerThanASessionMayHoldAndSaysSo) {
  // A second product in the same repository, beside the plate, so both can be asked for in one
  // session.
  Import(_url, LargeModel(20000));
  ServeSettings settings = Settings();
  // 1 << 20 is 1048576: too little for the large model and enough for the plate.
  settings.workspaces.memoryPerSession = 1u << 20;
  ServedRepository server(settings);
  ASSERT_TRUE(server.Started()) << server.Error();
  const std::string cookie = server.SignIn();
  const Answer large = Call(server.Port(), http::verb::get, "/api/product?root=Large", {{"Cookie", cookie}});
  EXPECT_EQ(large.status, 503u);
  EXPECT_NE(large.body.find("--session-memory"), std::string::npos) << large.body;
  // The small one still opens for the same session.
  EXPECT_EQ(Call(server.Port(), http::verb::get, "/api/product?root=Plate", {{"Cookie", cookie}}).status, 200u);
}

TEST_F(SqliteServer, HoldsASessionToItsRequestRate) {
  ServeSettings settings = Settings();
  // Five requests at once and one more each second: eight in quick succession go over that.
  settings.sessions.requestsPerSecond = 1;
  settings.sessions.requestBurst = 5;
  ServedRepository server(settings);
  ASSERT_TRUE(server.Started()) << server.Error();
  const std::string cookie = server.SignIn();
  std::vector<unsigned> statuses;
  for (int request = 0; request < 8; ++request)
    statuses.push_back(Call(server.Port(), http::verb::get, "/api/session", {{"Cookie", cookie}}).status);
  // Only the first and the last are certain. Where in between the refusals begin depends on how
  // long the calls take.
  EXPECT_EQ(statuses.front(), 200u);
  EXPECT_EQ(statuses.back(), 429u);
}

/// The status a WebSocket handshake with `headers` is answered with (101 when it is accepted).
unsigned Handshake(unsigned short port, const std::string& target, Headers headers) {
  // What the WebSocket protocol requires of an upgrade request. Sending them through the plain
  // HTTP client lets a test read the status of a refusal, and `headers` is taken by value because
  // it is added to here.
  headers.insert(headers.end(), {{"Connection", "Upgrade"},
                                 {"Upgrade", "websocket"},
                                 {"Sec-WebSocket-Version", "13"},
                                 {"Sec-WebSocket-Key", "dGhlIHNhbXBsZSBub25jZQ=="}});
  return Call(port, http::verb::get, target, headers).status;
}

/// A WebSocket opened with `headers` (null when refused).
std::unique_ptr<websocket::stream<beast::tcp_stream>> OpenLive(boost::asio::io_context& io, unsigned short port,
                                                               const std::string& target, const Headers& headers) {
  auto socket = std::make_unique<websocket::stream<beast::tcp_stream>>(io);
  beast::error_code error;
  // The TCP connection is made on the lowest layer, before the WebSocket layer has anything to do.
  // The calls that take an error code report through it and do not throw.
  beast::get_lowest_layer(*socket).connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port), error);
  // The decorator runs when the handshake request is built, so it must be set before the
  // handshake. It keeps its own copy of the headers.
  socket->set_option(websocket::stream_base::decorator([headers](websocket::request_type& request) {
    for (const auto& [name, value] : headers)
      request.set(name, value);
  }));
  // Skipped when the connection failed, so the first error is the one reported. The first argument
  // becomes the Host header and must name the server with its port, or the request would be
  // refused as meant for another host.
  if (!error) socket->handshake("127.0.0.1:" + std::to_string(port), target, error);
  EXPECT_FALSE(error) << error.message();
  return error ? nullptr : std::move(socket);
}

TEST_F(SqliteServer, OpensTheLiveChannelOnlyForItsOwnPagesAndLimitsItsMessages) {
  ServedRepository server(Settings());
  ASSERT_TRUE(server.Started()) << server.Error();
  const std::string cookie = server.SignIn();
  const std::string csrf = CsrfOf(server, cookie);
  // The session has the plate open at revision 2 before the channel starts, so the commit made
  // below is news to it.
  ASSERT_EQ(Call(server.Port(), http::verb::get, "/api/product?root=Plate", {{"Cookie", cookie}}).status, 200u);
  // The token travels in the query because the browser's WebSocket interface lets a page set no
  // headers of its own.
  const std::string target = "/api/live?root=Plate&csrf=" + csrf;
  // The handshake is a GET, yet it is held to the rules of a change. Browsers let a page open a
  // WebSocket to another site and send that site's cookies along, so the cookie alone proves
  // nothing about the page.
  EXPECT_EQ(Handshake(server.Port(), target, {{"Cookie", cookie}}), 403u) << "no Origin";
  EXPECT_EQ(Handshake(server.Port(), target, {{"Cookie", cookie}, {"Origin", "http://evil.example"}}), 403u);
  EXPECT_EQ(Handshake(server.Port(), "/api/live?root=Plate", {{"Cookie", cookie}, {"Origin", server.Origin()}}), 403u)
      << "no CSRF token";
  EXPECT_EQ(Handshake(server.Port(), target, {{"Origin", server.Origin()}}), 401u) << "no session";

  // The same target with cookie and Origin both right is accepted, so the refusals above were due
  // to what each one lacked.
  EXPECT_EQ(Handshake(server.Port(), target, {{"Cookie", cookie}, {"Origin", server.Origin()}}), 101u);
  boost::asio::io_context io;
  auto live = OpenLive(io, server.Port(), target, {{"Cookie", cookie}, {"Origin", server.Origin()}});
  ASSERT_NE(live, nullptr);
  // Another session's commit comes over the channel.
  EditAs(_folder.Path(), "Plate/Width", "30", "carol");
  beast::flat_buffer buffer;
  beast::error_code error;
  // Blocks until the server sends something; nothing is asked for over the channel, so the message
  // is one that the server pushes by itself.
  live->read(buffer, error);
  ASSERT_FALSE(error) << error.message();
  const nlohmann::json message = nlohmann::json::parse(beast::buffers_to_string(buffer.data()));
  EXPECT_EQ(message["type"], "revision");
  EXPECT_EQ(message["revision"], 3);
  EXPECT_EQ(message["author"], "carol");
  // Only the parameter that the commit changed is named, not the whole product.
  EXPECT_EQ(message["paths"], nlohmann::json::array({"Plate/Width"}));

  // A message over the limit closes the channel as too big.
  live->text(true);
  // The error of the write is not looked at: the server may close while the message is still on
  // its way. The read that follows overwrites it and decides.
  live->write(boost::asio::buffer(std::string(100000, ' ')), error);
  // A read appends to the buffer, so the message already handled is dropped first.
  buffer.consume(buffer.size());
  live->read(buffer, error);
  // The server's close frame, or, when it came while the message was still being sent, the end of
  // the connection.
  EXPECT_TRUE(error) << "the channel is still open";
  if (error == websocket::error::closed) {
    EXPECT_EQ(live->reason().code, websocket::close_code::too_big);
  }
}

// PostgreSQL: the person signs in with the database's own credentials.
class PostgresServer : public ::testing::Test {
protected:
  // A static local: the cluster is started at the first use and shared by the tests of this class,
  // while SetUp gives each test a database of its own. It is set up to ask for passwords, without
  // which signing in would prove nothing.
  static zundrel::testing::PostgresCluster& Cluster() {
    static zundrel::testing::PostgresCluster cluster(zundrel::testing::PostgresCluster::Authentication::Passwords);
    return cluster;
  }
  void SetUp() override {
    ASSERT_TRUE(Cluster().Running()) << Cluster().Error();
    _url = Cluster().NewDatabase();
    ASSERT_FALSE(_url.empty());
    Import(_url, kPlate);
    _database =
        _url.substr(std::string("postgresql:///").size(), _url.find('?') - std::string("postgresql:///").size());
    // Must follow the import: the grant covers the tables that exist when it is run. Alice gets
    // SELECT and nothing else, so she can read the product but not commit to it.
    ASSERT_EQ(Cluster().Psql(_database, "CREATE ROLE alice LOGIN PASSWORD 'right horse battery'; "
                                        "GRANT SELECT ON ALL TABLES IN SCHEMA public TO alice"),
              0);
  }
  // A role belongs to the whole cluster and not to one database, so the next test's CREATE ROLE
  // would fail if alice stayed. Her grants go first, because PostgreSQL does not drop a role that
  // still holds privileges.
  void TearDown() override { Cluster().Psql(_database, "DROP OWNED BY alice; DROP ROLE alice"); }

  /// Signs in as `user`: the answer, and the session cookie when one was set.
  static Answer SignIn(const ServedRepository& server, const std::string& user, const std::string& password,
                       bool withToken = true) {
    // Signing in takes two steps: the first answer sets a cookie and gives a CSRF token, and the
    // second request has to bring both back.
    const Answer page = Call(server.Port(), http::verb::get, "/api/sign-in");
    const std::string nonce = page.Header("Set-Cookie").substr(0, page.Header("Set-Cookie").find(';'));
    Headers headers{{"Cookie", nonce}, {"Origin", server.Origin()}, {"Content-Type", "application/json"}};
    // Left out on request, to show that the right password is not enough without it.
    if (withToken) headers.emplace_back("X-CSRF-Token", page.Json().value("csrf", ""));
    return Call(server.Port(), http::verb::post, "/api/sign-in", headers,
                nlohmann::json{{"user", user}, {"password", password}}.dump());
  }

  std::string _url;
  std::string _database;
};

TEST_F(PostgresServer, SignsInOnlyWithTheDatabasesPassword) {
  ServeSettings settings;
  settings.url = _url;
  ServedRepository server(settings);
  ASSERT_TRUE(server.Started()) << server.Error();
  // With nobody signed in, this server sends the browser to a sign-in page, where the SQLite one
  // answers 401 and waits for its token.
  EXPECT_EQ(Call(server.Port(), http::verb::get, "/").status, 303u) << "to the sign-in page";
  EXPECT_EQ(Call(server.Port(), http::verb::get, "/").Header("Location"), "/sign-in");

  const Answer wrong = SignIn(server, "alice", "wrong horse");
  EXPECT_EQ(wrong.status, 401u);
  // The answer must not repeat the password that was tried.
  EXPECT_EQ(wrong.body.find("wrong horse"), std::string::npos);
  // Looks for the session cookie by name, so some other cookie may be set without failing the
  // test.
  EXPECT_EQ(wrong.Header("Set-Cookie").find("zundrel_session"), std::string::npos);
  // An unknown role is answered with the same status as a wrong password, so the status does not
  // tell which roles exist.
  EXPECT_EQ(SignIn(server, "nobody-here", "right horse battery").status, 401u);
  EXPECT_EQ(SignIn(server, "alice", "").status, 400u);
  // The superuser is let in without a password by this database: no one is signed in so.
  const Answer trusted = SignIn(server, "zundrel", "anything at all");
  EXPECT_EQ(trusted.status, 401u);
  EXPECT_NE(trusted.body.find("without a password"), std::string::npos) << trusted.body;
  EXPECT_EQ(SignIn(server, "alice", "right horse battery", false).status, 403u) << "no CSRF token";

  // Still accepted after the failures above. These have to stay below the number of failed
  // sign-ins that blocks an address, which LimitsFailedSignInsFromOneAddress reaches within
  // twelve.
  const Answer right = SignIn(server, "alice", "right horse battery");
  ASSERT_EQ(right.status, 200u) << right.body;
  std::string cookie;
  // The answer may set more than one cookie, so the session's is picked by its prefix: rfind from
  // position 0 matches at the start of the header or not at all.
  for (const std::string& header : right.headers.at("Set-Cookie"))
    if (header.rfind("zundrel_session=", 0) == 0) cookie = header.substr(0, header.find(';'));
  ASSERT_FALSE(cookie.empty());
  const Answer session = Call(server.Port(), http::verb::get, "/api/session", {{"Cookie", cookie}});
  EXPECT_EQ(session.Json()["user"], "alice");
  // The session must not give the password back, not even to the person who signed in with it.
  EXPECT_EQ(session.body.find("right horse"), std::string::npos);
  const Answer rows = Call(server.Port(), http::verb::get, "/api/rows?root=Plate", {{"Cookie", cookie}});
  EXPECT_EQ(rows.status, 200u) << rows.body;
  EXPECT_EQ(rows.Json()["total"], 4);
  // Alice may read, not write: the database refuses her revert, and nothing changes.
  const Answer revert = Call(server.Port(), http::verb::post, "/api/revert",
                             {{"Cookie", cookie},
                              {"Origin", server.Origin()},
                              {"Content-Type", "application/json"},
                              {"X-CSRF-Token", session.Json().value("csrf", "")}},
                             R"({"root": "Plate", "revision": 1})");
  EXPECT_NE(revert.status, 200u) << revert.body;
  // And her OK in the edit panel: the commit fails in the database's words.
  LivePage page(server, cookie, "Plate");
  ASSERT_TRUE(page.Open()) << page.Error();
  // The whole path of an edit in the page: choose the parameter, open the panel, type a new value
  // and press OK.
  const nlohmann::json edit =
      page.Run({{"select", "Plate/Length"}, {"edit"}, {"type", "PlmParamValueEditor", "30"}, {"ok"}});
  ASSERT_TRUE(edit.contains("settled")) << edit.dump();
  // "failed" is an error from the database, as opposed to "refused", with which the repository
  // itself turns down a revert or a merge.
  EXPECT_EQ(edit["settled"]["result"], "failed") << edit.dump();
  EXPECT_NE(edit["settled"].value("message", "").find("permission denied"), std::string::npos) << edit.dump();
  // The failed commit must also end the edit, so that the page is not left in a running command.
  EXPECT_FALSE(edit["running"]);
  std::string error;
  // Still the import's revision: this fixture makes no edit after it, so its head is 1 and not 2.
  EXPECT_EQ(OpenRepository(_url, qor::Repository::OpenMode::Existing)->Head("Plate", error), 1);

  // Nor may she merge: a branch the owner changed, merged in her name, is refused by the database.
  ASSERT_TRUE(OpenRepository(_url, qor::Repository::OpenMode::Existing)
                  ->MakeBranch(qor::ProductAddress{{}, "Plate", "", 0}, "fix", "")
                  .Committed());
  Scratch folder;
  const std::filesystem::path journal = folder.Path() / "branch.zjl";
  // The edit is replayed on the branch, under the URL of the database's owner and not as alice.
  // The stream is a temporary, closed at the end of this statement, so the journal is complete on
  // disk before the program reads it.
  std::ofstream(journal) << "model " << _url << "#Plate@fix\nlocale keys\nselect Plate/Length\nedit\n"
                         << "type PlmParamValueEditor \"40\"\nok\n";
  // The single quotes keep the shell from interpreting the paths. What the program prints goes to
  // a log beside the journal, which the check below names if the replay fails.
  const std::string replay = std::string("'") + ZUNDREL_PROGRAM + "' --quiet replay --write-anywhere '" +
                             journal.string() + "' >'" + journal.string() + ".log' 2>&1";
  // Waits for the program to end, so the branch has its commit before the merge is asked for.
  // Without that commit the merge would have nothing to write and could not show the missing
  // right.
  ASSERT_EQ(std::system(replay.c_str()), 0) << "the branch was not changed: see " << journal.string() << ".log";
  const Answer merge = Call(server.Port(), http::verb::post, "/api/merge",
                            {{"Cookie", cookie},
                             {"Origin", server.Origin()},
                             {"Content-Type", "application/json"},
                             {"X-CSRF-Token", session.Json().value("csrf", "")}},
                            R"({"root": "Plate", "source": "fix"})");
  EXPECT_NE(merge.status, 200u) << merge.body;
  EXPECT_EQ(merge.Json()["result"], "failed") << merge.body;
  EXPECT_NE(merge.Json().value("error", "").find("permission denied"), std::string::npos) << merge.body;
  // Neither the commit on the branch nor the failed merge has moved the main line.
  EXPECT_EQ(OpenRepository(_url, qor::Repository::OpenMode::Existing)->Head("Plate", error), 1);
}

TEST_F(PostgresServer, LimitsFailedSignInsFromOneAddress) {
  ServeSettings settings;
  settings.url = _url;
  ServedRepository server(settings);
  ASSERT_TRUE(server.Started()) << server.Error();
  unsigned last = 0;
  // Each attempt fetches a new sign-in page with its own cookie and token, so the count cannot be
  // escaped by starting afresh. Only the last status is checked, which leaves the exact limit
  // open.
  for (int attempt = 0; attempt < 12; ++attempt)
    last = SignIn(server, "alice", "guess " + std::to_string(attempt)).status;
  EXPECT_EQ(last, 429u);
}

} // namespace
} // namespace zundrel::web::testing
