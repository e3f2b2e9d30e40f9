// A page as the benchmarks' clients play it over loopback: signed in with the start-up address
// (the cookie), its CSRF token read, its live channel open, and the panel's events sent as the
// page sends them, each message answered before the next.
#pragma once

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>

#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace bench::web {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;
using nlohmann::json;

/// One page: its browser session and its live channel.
class Page {
public:
  // Signs in for itself, so its session is separate from any cookie the caller holds. A failure at
  // any step is kept for Error(), which must be empty before Run is called: when sign-in fails,
  // the socket is never made.
  Page(unsigned short port, const std::string& startTarget, const std::string& origin, const std::string& root) {
    beast::error_code error;
    const std::string cookie = SignIn(port, startTarget, error);
    const std::string csrf = cookie.empty() ? "" : CsrfOf(port, cookie, error);
    if (csrf.empty()) {
      _error = "cannot sign in: " + error.message();
      return;
    }
    _socket = std::make_unique<websocket::stream<beast::tcp_stream>>(_io);
    beast::get_lowest_layer(*_socket).connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port), error);
    // The decorator runs when the handshake builds its upgrade request, so it has to be set before
    // that call. It holds copies of the cookie and origin.
    _socket->set_option(websocket::stream_base::decorator([cookie, origin](websocket::request_type& request) {
      request.set(http::field::cookie, cookie);
      request.set(http::field::origin, origin);
    }));
    // Skipped after a failed connect, so that `error` still holds the connect's reason.
    if (!error)
      _socket->handshake("127.0.0.1:" + std::to_string(port), "/api/live?root=" + root + "&csrf=" + csrf, error);
    if (error) _error = "cannot open the live channel: " + error.message();
    _socket->text(true);
  }
  const std::string& Error() const { return _error; }

  // Blocks until the reply carrying this request's number arrives, and passes over messages with
  // another number or none. With the first call numbered 1, a message without "request" reads as
  // null and is skipped.
  json Run(json commands) {
    json message{{"type", "run"}, {"commands", std::move(commands)}, {"request", ++_request}};
    beast::error_code error;
    _socket->write(boost::asio::buffer(message.dump()), error);
    while (!error) {
      // A read appends to its buffer, so a new one for each message keeps two JSON texts from
      // running together.
      beast::flat_buffer buffer;
      _socket->read(buffer, error);
      if (error) break;
      json heard = json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
      if (heard.value("request", json()) == json(_request)) return heard;
    }
    return json{{"error", error.message()}};
  }

  // Opens a new connection for each call and blocks until the answer is read. On failure the
  // response may still be the default one, whose status is 200, so callers must look at `error`
  // too.
  static http::response<http::string_body> Get(unsigned short port, const std::string& target,
                                               const std::string& cookie, beast::error_code& error) {
    boost::asio::io_context io;
    beast::tcp_stream stream(io);
    stream.connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port), error);
    http::response<http::string_body> response;
    if (error) return response;
    http::request<http::empty_body> request(http::verb::get, target, 11);
    request.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    if (!cookie.empty()) request.set(http::field::cookie, cookie);
    http::write(stream, request, error);
    beast::flat_buffer buffer;
    if (!error) http::read(stream, buffer, response, error);
    return response;
  }
  static std::string SignIn(unsigned short port, const std::string& target, beast::error_code& error) {
    const auto response = Get(port, target, "", error);
    const std::string cookie(response[http::field::set_cookie]);
    // Keeps the name and value alone: "a=1; Path=/" gives "a=1". Without a semicolon the whole
    // text stays, and without the header the result is empty, which callers take as a failed
    // sign-in.
    return cookie.substr(0, cookie.find(';'));
  }
  static std::string CsrfOf(unsigned short port, const std::string& cookie, beast::error_code& error) {
    const auto response = Get(port, "/api/session", cookie, error);
    return json::parse(response.body(), nullptr, false).value("csrf", "");
  }

private:
  // Declared before the socket that uses it, so it is destroyed after it.
  boost::asio::io_context _io;
  std::unique_ptr<websocket::stream<beast::tcp_stream>> _socket;
  std::string _error;
  int _request = 0;
};

} // namespace bench::web
