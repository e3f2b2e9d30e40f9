// Connections of `zundrel serve`: one object a connection, the same code in the clear and under
// TLS (a template on the stream), reading one request at a time and answering it before the next.
#include "HttpServer.h"

#include "RateBucket.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl/stream.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <algorithm>
#include <deque>
#include <type_traits>

namespace zundrel::web {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = asio::ip::tcp;

// Shared by the server, the pending accept and every ConnectionSlot, so a handler that runs after
// the HttpServer is gone still finds the limits and the counter. The io_context and the site are
// plain references and must outlive all of these.
struct HttpServer::State {
  asio::io_context& io;
  Site& site;
  ServerLimits limits;
  std::shared_ptr<asio::ssl::context> tls;
  tcp::acceptor acceptor;
  std::size_t connections = 0;
  bool stopped = false;

  State(asio::io_context& context, Site& s, ServerLimits l, std::shared_ptr<asio::ssl::context> t)
      : io(context), site(s), limits(l), tls(std::move(t)), acceptor(context) {}
};

namespace {

using PlainStream = beast::tcp_stream;
using TlsStream = beast::ssl_stream<beast::tcp_stream>;

/// Counts a connection while it lives, so that the server refuses more than its limit.
class ConnectionSlot {
public:
  // The slot is held by unique_ptr and moves from HttpConnection to LiveConnection on an upgrade,
  // so one client counts once from accept to the end. The counter needs no lock, as only the
  // network thread touches it.
  explicit ConnectionSlot(std::shared_ptr<HttpServer::State> state) : _state(std::move(state)) {
    ++_state->connections;
  }
  ~ConnectionSlot() { --_state->connections; }
  ConnectionSlot(const ConnectionSlot&) = delete;
  ConnectionSlot& operator=(const ConnectionSlot&) = delete;
  HttpServer::State& State() const { return *_state; }

private:
  std::shared_ptr<HttpServer::State> _state;
};

Response PlainRefusal(http::status status, const std::string& text, unsigned version) {
  Response response{status, version};
  response.set(http::field::content_type, "text/plain; charset=utf-8");
  response.body() = text + "\n";
  response.keep_alive(false);
  // Sets Content-Length from the body, so it has to come after the body is filled in.
  response.prepare_payload();
  return response;
}

// The most messages (and bytes) queued for a client that reads slowly before it is closed.
constexpr std::size_t kMaxQueuedMessages = 256;
constexpr std::size_t kMaxQueuedBytes = 8u << 20;

// One WebSocket after its upgrade. Each pending operation holds a shared_ptr to the object, so it
// lives as long as a read, write or close is outstanding or somebody else keeps the socket. At
// most one read and one write are under way at a time.
template <class Stream>
class LiveConnection : public LiveSocket, public std::enable_shared_from_this<LiveConnection<Stream>> {
public:
  LiveConnection(Stream&& stream, std::unique_ptr<ConnectionSlot> slot, Peer peer)
      : _ws(std::move(stream)), _slot(std::move(slot)), _peer(std::move(peer)),
        _bucket(_slot->State().limits.messagesPerSecond, _slot->State().limits.messageBurst) {}

  void Start(const Request& request, std::function<std::shared_ptr<LiveListener>(std::shared_ptr<LiveSocket>)> attach) {
    // The WebSocket stream has timeouts of its own; the deadline of the TCP stream below has to be
    // off, or the two would interfere.
    beast::get_lowest_layer(_ws).expires_never();
    _ws.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
    _ws.read_message_max(_slot->State().limits.messageBytes);
    Site& site = _slot->State().site;
    const Peer peer = _peer;
    _ws.set_option(websocket::stream_base::decorator(
        [&site, peer](websocket::response_type& response) { site.SecureHeaders(response.base(), peer); }));
    // Kept until the handshake is done: the site gets the socket only once messages can be sent on
    // it.
    _attach = std::move(attach);
    _ws.async_accept(request, [self = this->shared_from_this()](beast::error_code error) { self->Accepted(error); });
  }

  // The front of the queue is the message being written, and it counts towards both limits. With
  // 256 messages queued, the next one closes the connection.
  void Send(std::string text) override {
    if (_closing) return;
    _queuedBytes += text.size();
    _queue.push_back(std::move(text));
    if (_queue.size() > kMaxQueuedMessages || _queuedBytes > kMaxQueuedBytes) {
      Close("the page reads its messages too slowly");
      return;
    }
    // A size of one means that nothing was being written; otherwise the handler in WriteNext goes
    // on to this message when its turn comes.
    if (_queue.size() == 1) WriteNext();
  }

  void Close(std::string reason) override {
    if (_closing) return;
    _closing = true;
    DropQueued();
    // A close frame has room for 123 bytes of reason, so a longer text has to be cut.
    _closeReason = reason.substr(0, 120);
    // One write at a time on a WebSocket: a close waits for the message being written.
    if (!_writing) SendClose();
  }

private:
  void Accepted(beast::error_code error) {
    if (error) return;
    _listener = _attach(this->shared_from_this());
    _attach = nullptr;
    Read();
  }

  void Read() {
    _ws.async_read(_buffer,
                   [self = this->shared_from_this()](beast::error_code error, std::size_t) { self->Received(error); });
  }

  // Handles one message and asks for the next only at the end, so a listener is never called for a
  // second message while it works on the first. Each early return leaves the reading stopped.
  void Received(beast::error_code error) {
    if (error == websocket::error::message_too_big) {
      Close("a message was longer than " + std::to_string(_slot->State().limits.messageBytes) + " bytes");
      return;
    }
    if (error) {
      Ended();
      return;
    }
    if (!_ws.got_text()) {
      Close("only text messages are understood");
      return;
    }
    // Taken before the text is copied out: a message over the rate never reaches the listener.
    if (!_bucket.Take()) {
      Close("too many messages a second");
      return;
    }
    const std::string text = beast::buffers_to_string(_buffer.data());
    _buffer.consume(_buffer.size());
    if (_listener) _listener->OnMessage(text);
    // The listener may have called Close from within OnMessage; no new read is started then.
    if (!_closing) Read();
  }

  // Reached from Close when no message is being written, or else from the write's handler, so the
  // close frame never overlaps a message.
  void SendClose() {
    websocket::close_reason why(websocket::close_code::policy_error, _closeReason);
    _ws.async_close(why, [self = this->shared_from_this()](beast::error_code) { self->Ended(); });
  }

  void WriteNext() {
    _writing = true;
    _ws.text(true);
    // The buffer only points at the string in the queue. The front must therefore stay in place
    // until the handler runs, which is why it is popped there and why DropQueued spares it.
    _ws.async_write(asio::buffer(_queue.front()),
                    [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                      self->_writing = false;
                      if (error) {
                        self->Ended();
                        return;
                      }
                      // Close was called during this write and left the sending to this handler.
                      if (self->_closing) {
                        self->SendClose();
                        return;
                      }
                      self->_queuedBytes -= self->_queue.front().size();
                      self->_queue.pop_front();
                      if (!self->_queue.empty()) self->WriteNext();
                    });
  }

  /// Drops the messages not yet written; the one being written stays until its write ends.
  void DropQueued() { _queue.erase(_writing && !_queue.empty() ? _queue.begin() + 1 : _queue.begin(), _queue.end()); }

  // Can be reached more than once, say by a failed read and then by the end of a close. Moving the
  // listener out makes OnClosed run once, and lets go of the listener even if it holds this socket
  // in turn.
  void Ended() {
    _closing = true;
    DropQueued();
    if (std::shared_ptr<LiveListener> listener = std::move(_listener)) listener->OnClosed();
  }

  websocket::stream<Stream> _ws;
  std::unique_ptr<ConnectionSlot> _slot;
  Peer _peer;
  // Declared after _slot because the constructor reads the rate limits through _slot, and members
  // are initialized in the order of their declaration.
  RateBucket _bucket;
  beast::flat_buffer _buffer;
  std::deque<std::string> _queue;
  std::size_t _queuedBytes = 0;
  bool _writing = false;
  bool _closing = false;
  std::string _closeReason;
  std::function<std::shared_ptr<LiveListener>(std::shared_ptr<LiveSocket>)> _attach;
  std::shared_ptr<LiveListener> _listener;
};

// Serves one client in a loop: Read, Received, the site's Handle, Write, and Read again while the
// connection is kept alive. The pending handler holds the only lasting reference, so the
// connection ends when a step starts no further one.
template <class Stream> class HttpConnection : public std::enable_shared_from_this<HttpConnection<Stream>> {
public:
  HttpConnection(Stream&& stream, std::unique_ptr<ConnectionSlot> slot, Peer peer)
      : _stream(std::move(stream)), _slot(std::move(slot)), _peer(std::move(peer)) {}

  void Start() {
    if constexpr (std::is_same_v<Stream, TlsStream>) {
      beast::get_lowest_layer(_stream).expires_after(Limits().requestTime);
      _stream.async_handshake(asio::ssl::stream_base::server,
                              [self = this->shared_from_this()](beast::error_code error) {
                                // After a failed handshake nothing more is started: the last
                                // reference goes, and with it the socket and the slot.
                                if (!error) self->Read();
                              });
    } else {
      Read();
    }
  }

private:
  const ServerLimits& Limits() const { return _slot->State().limits; }

  void Read() {
    // A parser reads a single message, so each request gets a new one, with its limits set again.
    _parser.emplace();
    _parser->header_limit(static_cast<std::uint32_t>(Limits().headerBytes));
    _parser->body_limit(Limits().bodyBytes);
    // The first byte of a request may take the idle time; the request, once begun, less.
    beast::get_lowest_layer(_stream).expires_after(_served == 0 ? Limits().requestTime : Limits().idleTime);
    http::async_read(
        _stream, _buffer, *_parser,
        [self = this->shared_from_this()](beast::error_code error, std::size_t) { self->Received(error); });
  }

  void Received(beast::error_code error) {
    // The client has gone, or has sent nothing in time: there is nobody to send a refusal to.
    if (error == http::error::end_of_stream || error == beast::error::timeout || error == asio::error::eof ||
        error == asio::error::connection_reset || error == asio::error::operation_aborted)
      return Shut();
    if (error == http::error::body_limit)
      return Refuse(http::status::payload_too_large,
                    "Request refused: its body is larger than " + std::to_string(Limits().bodyBytes) + " bytes.");
    if (error == http::error::header_limit)
      return Refuse(http::status::request_header_fields_too_large,
                    "Request refused: its headers are larger than " + std::to_string(Limits().headerBytes) + " bytes.");
    if (error)
      return Refuse(http::status::bad_request, "Request refused: it is no HTTP/1.1 request this server reads.");

    Request request = _parser->release();
    ++_served;
    // The site may take its time (a large product loads for seconds): no timeout while it works.
    beast::get_lowest_layer(_stream).expires_never();
    if (websocket::is_upgrade(request)) return Upgrade(std::move(request));
    // Read now, because the request is moved into Handle below.
    const bool keepAlive = request.keep_alive();
    // The answer holds the connection until it is written: the site answers every request once.
    std::shared_ptr<HttpConnection> self = this->shared_from_this();
    asio::any_io_executor executor = _stream.get_executor();
    _slot->State().site.Handle(std::move(request), _peer, [self, executor, keepAlive](Response response) {
      // The site may respond from any thread; posting to the stream's executor brings the write
      // back to the network thread.
      asio::post(executor, [self, keepAlive, response = std::move(response)]() mutable {
        self->Write(std::move(response), keepAlive);
      });
    });
  }

  void Upgrade(Request request) {
    Site::Upgrade upgrade = _slot->State().site.Accept(request, _peer);
    if (upgrade.refusal || !upgrade.attach) {
      Response refusal = upgrade.refusal
                             ? std::move(*upgrade.refusal)
                             : PlainRefusal(http::status::forbidden, "WebSocket refused.", request.version());
      return Write(std::move(refusal), false);
    }
    // The stream and the slot move to the new object. From here on this one must not touch them,
    // nor call Limits, which reads through the slot.
    auto live = std::make_shared<LiveConnection<Stream>>(std::move(_stream), std::move(_slot), _peer);
    live->Start(request, std::move(upgrade.attach));
  }

  // 11 is Beast's form of HTTP/1.1; a request that could not be parsed has no version to take
  // over.
  void Refuse(http::status status, const std::string& text) { Write(PlainRefusal(status, text, 11), false); }

  // Every HTTP answer passes here, the site's and the server's own refusals alike, so this is the
  // one place where the security headers are added.
  void Write(Response response, bool keepAlive) {
    _slot->State().site.Secure(response, _peer);
    // The connection stays open only if both the client and the answer want it; a PlainRefusal
    // always ends it.
    response.keep_alive(keepAlive && response.keep_alive());
    // The write only refers to the response, so a member keeps it alive until the handler has run.
    _response = std::make_unique<Response>(std::move(response));
    beast::get_lowest_layer(_stream).expires_after(Limits().requestTime * 3);
    http::async_write(_stream, *_response, [self = this->shared_from_this()](beast::error_code error, std::size_t) {
      const bool again = !error && self->_response->keep_alive();
      self->_response.reset();
      if (again)
        self->Read();
      else
        self->Shut();
    });
  }

  void Shut() {
    beast::error_code ignored;
    if constexpr (std::is_same_v<Stream, TlsStream>) {
      // The TLS goodbye waits for the client's own, so a client that never sends it is cut off
      // after five seconds.
      beast::get_lowest_layer(_stream).expires_after(std::chrono::seconds(5));
      _stream.async_shutdown([self = this->shared_from_this()](beast::error_code) {});
    } else {
      // Only the sending side is shut, so what was written can still arrive; the socket itself
      // closes with the last reference to this object.
      _stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
    }
  }

  Stream _stream;
  std::unique_ptr<ConnectionSlot> _slot;
  Peer _peer;
  // Kept across requests: bytes of a following request that arrived with the current one stay here
  // for the next Read.
  beast::flat_buffer _buffer;
  std::optional<http::request_parser<http::string_body>> _parser;
  std::unique_ptr<Response> _response;
  std::size_t _served = 0;
};

// Each accept starts the next from its handler, after an error or a refused client too, until
// stopped is set.
void AcceptNext(const std::shared_ptr<HttpServer::State>& state) {
  state->acceptor.async_accept(state->io, [state](beast::error_code error, tcp::socket socket) {
    if (state->stopped) return;
    if (!error) {
      // The counter does not include the new client yet: with a limit of 256, the 257th connection
      // open at once is closed.
      if (state->connections >= state->limits.connections) {
        // Full: the client is told nothing it could take for an answer of the site's.
        beast::error_code ignored;
        socket.close(ignored);
      } else {
        beast::error_code endpointError;
        // A page's messages are small and answered at once: without this, a live message waits for
        // the client's delayed acknowledgement of the one before (some 40 ms an edit).
        socket.set_option(tcp::no_delay(true), endpointError);
        const tcp::endpoint remote = socket.remote_endpoint(endpointError);
        // A client that has already gone has no remote endpoint; its address is then left empty.
        Peer peer{endpointError ? std::string() : remote.address().to_string(), state->tls != nullptr};
        auto slot = std::make_unique<ConnectionSlot>(state);
        if (state->tls) {
          std::make_shared<HttpConnection<TlsStream>>(TlsStream(std::move(socket), *state->tls), std::move(slot),
                                                      std::move(peer))
              ->Start();
        } else {
          std::make_shared<HttpConnection<PlainStream>>(PlainStream(std::move(socket)), std::move(slot),
                                                        std::move(peer))
              ->Start();
        }
      }
    }
    AcceptNext(state);
  });
}

} // namespace

HttpServer::HttpServer(asio::io_context& io, Site& site, ServerLimits limits, std::shared_ptr<asio::ssl::context> tls)
    : _state(std::make_shared<State>(io, site, limits, std::move(tls))) {}

HttpServer::~HttpServer() {
  Stop();
}

bool HttpServer::Listen(const tcp::endpoint& endpoint, std::string& error) {
  beast::error_code code;
  tcp::acceptor& acceptor = _state->acceptor;
  // Each step runs only if those before it succeeded, so code holds the first failure.
  acceptor.open(endpoint.protocol(), code);
  if (!code) acceptor.set_option(asio::socket_base::reuse_address(true), code);
  if (!code) acceptor.bind(endpoint, code);
  if (!code) acceptor.listen(asio::socket_base::max_listen_connections, code);
  if (code) {
    error = "cannot listen on " + endpoint.address().to_string() + ":" + std::to_string(endpoint.port()) + ": " +
            code.message();
    beast::error_code ignored;
    // Closed again so that a later Listen can open the acceptor anew, for instance on another
    // port.
    acceptor.close(ignored);
    return false;
  }
  AcceptNext(_state);
  return true;
}

// Gives 0 while the acceptor is not bound or after Stop, as the failed lookup returns an empty
// endpoint.
unsigned short HttpServer::Port() const {
  beast::error_code ignored;
  return _state->acceptor.local_endpoint(ignored).port();
}

void HttpServer::Stop() {
  // Set before the close: closing ends the pending accept with an error, and its handler must see
  // the flag or it would start another. Calling Stop twice does no harm, and the destructor relies
  // on that.
  _state->stopped = true;
  beast::error_code ignored;
  _state->acceptor.close(ignored);
}

std::shared_ptr<asio::ssl::context> MakeTlsContext(const std::string& certificate, const std::string& key,
                                                   std::string& error) {
  auto context = std::make_shared<asio::ssl::context>(asio::ssl::context::tls_server);
  context->set_options(asio::ssl::context::default_workarounds | asio::ssl::context::no_sslv2 |
                       asio::ssl::context::no_sslv3 | asio::ssl::context::no_tlsv1 | asio::ssl::context::no_tlsv1_1 |
                       asio::ssl::context::single_dh_use);
  beast::error_code code;
  context->use_certificate_chain_file(certificate, code);
  if (code) {
    error = "--tls-cert " + certificate + ": no certificate chain in PEM form could be read (" + code.message() + ")";
    return nullptr;
  }
  // Loaded after the certificate, because OpenSSL compares the key with the certificate already in
  // the context; this is how a key of another certificate is noticed here.
  context->use_private_key_file(key, asio::ssl::context::pem, code);
  if (code) {
    error = "--tls-key " + key + ": no private key in PEM form could be read, or it is not the certificate's (" +
            code.message() + ")";
    return nullptr;
  }
  return context;
}

} // namespace zundrel::web
