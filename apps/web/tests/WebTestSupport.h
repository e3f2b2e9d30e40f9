// A zundrel serve in the test's own process, on a free loopback port, and a plain HTTP and
// WebSocket client for it (Beast's), so that a test sends exactly the request it means: without a
// cookie, with another Origin, too large.
#pragma once

#include "WebServer.h"

#include "Platform/ProductModel.h"
#include "Platform/Repository.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace zundrel::web::testing {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;

/// The sample product of the tests: a few parameters, one of them with markup in its title.
inline const std::string kPlate = R"({
  "format": "zundrel-model", "version": 1,
  "root": {
    "id": "Plate", "title": "Plate",
    "parameters": [
      {"id": "Length", "type": "LengthParameter", "title": "Length", "role": "OverallLength",
       "value": 0.0125, "displayUnit": "mm"},
      {"id": "Width", "type": "LengthParameter", "title": "Width", "value": 0.02, "displayUnit": "mm"},
      {"id": "Name", "type": "StringParameter", "title": "<script>window.pwned = 1</script><img src=x onerror=alert(1)>",
       "value": "Plate A"}
    ],
    "children": [
      {"id": "Hole", "title": "Hole", "parameters": [
        {"id": "Diameter", "type": "LengthParameter", "title": "Hole diameter", "value": 0.006, "displayUnit": "mm"}
      ]}
    ]
  }
})";

/// A model of `count` numbered length parameters on its root.
inline std::string LargeModel(int count) {
  std::ostringstream text;
  text << R"({"format": "zundrel-model", "version": 1, "root": {"id": "Large", "title": "Large", "parameters": [)";
  for (int at = 0; at < count; ++at)
    text << (at ? "," : "") << R"({"id": "P)" << at << R"(", "type": "LengthParameter", "title": "Parameter )" << at
         << R"(", "value": 0.)" << (at % 9 + 1) << R"(, "displayUnit": "mm"})";
  text << "]}}";
  return text.str();
}

/// A folder of its own for a test, removed afterwards.
class Scratch {
public:
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zundrel-web-XXXXXX").string();
    _path = ::mkdtemp(pattern.data());
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  const std::filesystem::path& Path() const { return _path; }

private:
  std::filesystem::path _path;
};

inline std::shared_ptr<qor::Repository> OpenRepository(const std::string& url, qor::Repository::OpenMode mode) {
  std::string error;
  std::optional<qor::RepositoryAddress> address = qor::ParseRepositoryUrl(url, ".", error);
  EXPECT_TRUE(address) << error;
  if (!address) return nullptr;
  std::shared_ptr<qor::Repository> repository = qor::Repository::Open(*address, mode, error);
  EXPECT_NE(repository, nullptr) << error;
  return repository;
}

inline void Import(const std::string& url, const std::string& model) {
  std::string error;
  std::unique_ptr<qor::Product> product = qor::Product::LoadFromText(model, "fixture.zmodel.json", error);
  ASSERT_NE(product, nullptr) << error;
  std::shared_ptr<qor::Repository> repository = OpenRepository(url, qor::Repository::OpenMode::Create);
  ASSERT_NE(repository, nullptr);
  // On PostgreSQL the author is the login; a name is sent only to SQLite.
  ASSERT_TRUE(repository->Import(*product, url.starts_with("postgresql:") ? "" : "importer", error)) << error;
}

/// Edits the parameter `path` of the product in `folder`/team.db to `typed` through the edit panel,
/// as `author`, with the journal runner: another session's commit, made as a person makes one. On
/// the branch `line` when one is named.
inline void EditAs(const std::filesystem::path& folder, const std::string& path, const std::string& typed,
                   const std::string& author, const std::string& line = "") {
  const std::string root = path.substr(0, path.find('/'));
  const std::filesystem::path journal = folder / ("edit-" + author + ".zjl");
  {
    std::ofstream out(journal);
    out << "model sqlite:team.db#" << root << (line.empty() ? "" : "@" + line) << "\nlocale keys\nselect " << path
        << "\nedit\ntype PlmParamValueEditor \"" << typed << "\"\nok\n";
  }
  const std::string command = std::string("'") + ZUNDREL_PROGRAM + "' --quiet --author '" + author + "' replay '" +
                              journal.string() + "' >'" + journal.string() + ".log' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << "the edit of " << path << " was not committed";
}

using Headers = std::vector<std::pair<std::string, std::string>>;

struct Answer {
  unsigned status = 0;
  std::map<std::string, std::vector<std::string>> headers;
  std::string body;

  std::string Header(const std::string& name) const {
    const auto found = headers.find(name);
    return found == headers.end() || found->second.empty() ? "" : found->second.front();
  }
  nlohmann::json Json() const { return nlohmann::json::parse(body, nullptr, false); }
};

/// One request on a connection of its own; `headers` are sent as given (a Host unless one is).
inline Answer Call(unsigned short port, http::verb method, const std::string& target,
                   const std::vector<std::pair<std::string, std::string>>& headers = {}, const std::string& body = "") {
  boost::asio::io_context io;
  beast::tcp_stream stream(io);
  Answer answer;
  beast::error_code error;
  stream.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port), error);
  if (error) return answer;
  http::request<http::string_body> request{method, target, 11};
  bool host = false;
  for (const auto& [name, value] : headers) {
    request.insert(name, value);
    host = host || name == "Host";
  }
  if (!host) request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
  request.body() = body;
  request.prepare_payload();
  http::write(stream, request, error);
  if (error) return answer;
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  parser.body_limit(64u << 20);
  http::read(stream, buffer, parser, error);
  if (error && !parser.is_header_done()) return answer;
  const auto& response = parser.get();
  answer.status = response.result_int();
  for (const auto& field : response)
    answer.headers[std::string(field.name_string())].push_back(std::string(field.value()));
  answer.body = response.body();
  return answer;
}

/// A zundrel serve on a free loopback port, run on a thread of the test; stopped at the end.
class ServedRepository {
public:
  explicit ServedRepository(ServeSettings settings) {
    settings.listen = tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), 0);
    if (settings.site.empty()) settings.site = qor::Settings().resourceDir / "web";
    if (settings.author.empty()) settings.author = "alice";
    settings.log = &_log;
    std::string error;
    _started = _server.Start(settings, error);
    _error = error;
    if (_started) _thread = std::thread([this] { _server.Run(false); });
  }
  ~ServedRepository() {
    if (_thread.joinable()) {
      _server.Stop();
      _thread.join();
    }
  }
  bool Started() const { return _started; }
  const std::string& Error() const { return _error; }
  unsigned short Port() const { return _server.Port(); }
  std::string Origin() const { return _server.Origin(); }
  /// The start-up address's target ("/?token=...").
  std::string StartTarget() const { return _server.StartAddress().substr(_server.Origin().size()); }
  std::string Token() const {
    const std::string address = _server.StartAddress();
    return address.substr(address.find("token=") + 6);
  }
  /// Opens the start-up address: the session cookie ("name=value"), or "" when refused.
  std::string SignIn() const {
    const Answer answer = Call(Port(), http::verb::get, StartTarget());
    const std::string cookie = answer.Header("Set-Cookie");
    return cookie.substr(0, cookie.find(';'));
  }

private:
  WebServer _server;
  std::ostringstream _log;
  std::thread _thread;
  bool _started = false;
  std::string _error;
};

/// One page's live channel on a product, signed in as its own browser session (the start-up token),
/// or as the session of `cookie`.
class LivePage {
public:
  explicit LivePage(const ServedRepository& server, const std::string& root = "Plate")
      : LivePage(server, server.SignIn(), root) {}
  LivePage(const ServedRepository& server, const std::string& cookie, const std::string& root) : _cookie(cookie) {
    const std::string csrf =
        Call(server.Port(), http::verb::get, "/api/session", {{"Cookie", _cookie}}).Json().value("csrf", "");
    _socket = std::make_unique<websocket::stream<beast::tcp_stream>>(_io);
    beast::error_code error;
    beast::get_lowest_layer(*_socket).connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), server.Port()),
                                              error);
    const std::string origin = server.Origin();
    _socket->set_option(websocket::stream_base::decorator([origin, cookie](websocket::request_type& request) {
      request.set("Cookie", cookie);
      request.set("Origin", origin);
    }));
    if (!error)
      _socket->handshake("127.0.0.1:" + std::to_string(server.Port()), "/api/live?root=" + root + "&csrf=" + csrf,
                         error);
    _error = error.message();
    if (error) _socket.reset();
  }
  bool Open() const { return _socket != nullptr; }
  const std::string& Error() const { return _error; }
  const std::string& Cookie() const { return _cookie; }

  /// Sends `message` with a request number and gives the answer to it; the other messages that
  /// come meanwhile (other sessions' revisions) are kept for Told.
  nlohmann::json Ask(nlohmann::json message) {
    message["request"] = ++_request;
    beast::error_code error;
    _socket->text(true);
    _socket->write(boost::asio::buffer(message.dump()), error);
    if (error) return nlohmann::json{{"error", error.message()}};
    while (true) {
      const nlohmann::json heard = Read();
      if (heard.is_null()) return nlohmann::json{{"error", "the channel closed"}};
      if (heard.value("request", nlohmann::json()) == nlohmann::json(_request)) return heard;
      _told.push_back(heard);
    }
  }
  /// Runs journal lines, each given as its words.
  nlohmann::json Run(const std::vector<std::vector<std::string>>& lines) {
    nlohmann::json commands = nlohmann::json::array();
    for (const std::vector<std::string>& words : lines)
      commands.push_back(words);
    return RunMessage(std::move(commands));
  }
  nlohmann::json RunMessage(nlohmann::json commands) {
    return Ask(nlohmann::json{{"type", "run"}, {"commands", std::move(commands)}});
  }
  /// The next message that is no answer (a revision brought in), waiting for it.
  nlohmann::json Told() {
    if (!_told.empty()) {
      nlohmann::json first = _told.front();
      _told.erase(_told.begin());
      return first;
    }
    return Read();
  }

private:
  nlohmann::json Read() {
    beast::flat_buffer buffer;
    beast::error_code error;
    _socket->read(buffer, error);
    if (error) return nullptr;
    return nlohmann::json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
  }

  boost::asio::io_context _io;
  std::unique_ptr<websocket::stream<beast::tcp_stream>> _socket;
  std::string _cookie;
  std::string _error;
  int _request = 0;
  std::vector<nlohmann::json> _told;
};

} // namespace zundrel::web::testing
