// The rules every request and response of `zundrel serve` follows, in one place: which hosts and
// origins are the server's own (so that a page of another site, or a name rebound to this
// machine, cannot act through a signed-in browser), the headers every response carries, session
// cookies, and reading a request's path, query and cookies.
#pragma once

#include "HttpServer.h"

#include <boost/beast/http/fields.hpp>

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace zundrel::web {

/// The origins the server answers as (`http://127.0.0.1:8080`, and those given with --origin),
/// and the Host headers they stand for.
class OriginPolicy {
public:
  /// Adds an origin (scheme, host and port, as a browser writes the Origin header); false when
  /// `origin` is none.
  bool Allow(std::string_view origin);
  /// True when the request's Host header names one of the origins' hosts.
  bool HostAllowed(const Request& request) const;
  /// True when the request carries an Origin header that is one of the origins.
  bool OriginAllowed(const Request& request) const;
  const std::vector<std::string>& Origins() const { return _origins; }

private:
  std::vector<std::string> _origins;
  std::vector<std::string> _hosts;
};

/// Adds the headers of every response: a content security policy that lets the page run only the
/// server's own scripts and styles and connect only to the server, and no framing, sniffing,
/// referrer or caching of answers; Strict-Transport-Security under TLS.
void AddSecurityHeaders(boost::beast::http::fields& fields, bool tls);

/// The name of the session cookie: `__Host-` prefixed under TLS, so that the browser keeps it for
/// this host's secure pages only.
std::string SessionCookieName(bool tls);
/// A `Set-Cookie` value: HttpOnly, SameSite=Strict, Path=/, Secure under TLS; `maxAge` seconds
/// (0 removes the cookie).
std::string CookieHeader(std::string_view name, std::string_view value, bool tls, long maxAge);
/// The value of cookie `name` in the request's Cookie headers, "" when none.
std::string CookieOf(const Request& request, std::string_view name);

/// The path of a request target, without its query ("/api/rows").
std::string_view PathOf(std::string_view target);
/// The query of a request target, decoded (`+` and `%XX`); a name given twice keeps its first value.
std::map<std::string, std::string> QueryOf(std::string_view target);
/// `%XX` decoding (and `+` as a space when `plusIsSpace`); invalid escapes stay as written.
std::string PercentDecoded(std::string_view text, bool plusIsSpace);
/// Every byte but `A-Z a-z 0-9 - . _ ~` written `%XX`.
std::string PercentEncoded(std::string_view text);

/// `text` with its control characters escaped, for the log (a request's path cannot forge lines).
std::string LoggedText(std::string_view text);

} // namespace zundrel::web
