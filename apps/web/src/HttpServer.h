// The network side of `zundrel serve`: HTTP/1.1 and WebSockets on Boost.Beast, in the clear or
// under TLS, with the limits that keep one client from holding the server (request and message
// sizes, message rate, connections, time to send a request). What a request means is the site's
// (Site); every response the server writes, its own refusals among them, goes through the site's
// security headers. Everything here runs on the one thread that runs the io_context.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zundrel::web {

using Request = boost::beast::http::request<boost::beast::http::string_body>;
using Response = boost::beast::http::response<boost::beast::http::string_body>;

/// Who sent a request, as far as the connection tells.
struct Peer {
  std::string address;
  /// True when the connection is under TLS.
  bool secure = false;
};

/// A WebSocket as the site sees it (network thread only).
class LiveSocket {
public:
  virtual ~LiveSocket() = default;
  /// Queues a text message; a client that reads too slowly is closed rather than queued for.
  virtual void Send(std::string text) = 0;
  /// Closes with a reason the client is shown (policy violation).
  virtual void Close(std::string reason) = 0;
};

/// What the site hears from a WebSocket.
class LiveListener {
public:
  virtual ~LiveListener() = default;
  virtual void OnMessage(std::string_view text) = 0;
  virtual void OnClosed() = 0;
};

class Site {
public:
  virtual ~Site() = default;
  using Respond = std::function<void(Response)>;
  /// Answers a request, now or later (`respond` may be called from any thread, once).
  virtual void Handle(Request request, const Peer& peer, Respond respond) = 0;

  /// The answer to a WebSocket upgrade: a refusal, or how to attach the socket once accepted.
  struct Upgrade {
    std::optional<Response> refusal;
    std::function<std::shared_ptr<LiveListener>(std::shared_ptr<LiveSocket>)> attach;
  };
  virtual Upgrade Accept(const Request& request, const Peer& peer) = 0;

  /// Adds the headers every response carries (content security policy and the like).
  virtual void Secure(Response& response, const Peer& peer) const = 0;
  /// The same headers, for the WebSocket handshake's answer.
  virtual void SecureHeaders(boost::beast::http::fields& fields, const Peer& peer) const = 0;
};

struct ServerLimits {
  std::size_t headerBytes = 16 * 1024;
  std::size_t bodyBytes = 64 * 1024;
  std::size_t messageBytes = 64 * 1024;
  /// Messages a WebSocket may send a second on average, and at once.
  double messagesPerSecond = 50;
  double messageBurst = 200;
  std::size_t connections = 256;
  /// The time a client has to send a whole request (or a TLS handshake), and to stay idle between
  /// two requests of one connection.
  std::chrono::seconds requestTime{20};
  std::chrono::seconds idleTime{60};
};

class HttpServer {
public:
  /// `tls` null serves in the clear. `site` is borrowed and outlives the server.
  HttpServer(boost::asio::io_context& io, Site& site, ServerLimits limits,
             std::shared_ptr<boost::asio::ssl::context> tls);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  /// Binds and starts accepting; false with `error` when the address cannot be had.
  bool Listen(const boost::asio::ip::tcp::endpoint& endpoint, std::string& error);
  /// The port bound (the one the system chose for port 0).
  unsigned short Port() const;
  /// Stops accepting; open connections end with the io_context.
  void Stop();

  struct State;

private:
  std::shared_ptr<State> _state;
};

/// The TLS context of a certificate chain and its private key (PEM files), TLS 1.2 and later; null
/// with `error` naming the file and what is wrong.
std::shared_ptr<boost::asio::ssl::context> MakeTlsContext(const std::string& certificate, const std::string& key,
                                                          std::string& error);

} // namespace zundrel::web
