// Hosts, origins, security headers and cookies.
#include "HttpSecurity.h"

#include "Platform/ShownText.h"

#include <boost/beast/http/field.hpp>

#include <algorithm>
#include <cctype>

namespace zundrel::web {

namespace http = boost::beast::http;

namespace {

std::string Lower(std::string_view text) {
  std::string lower(text);
  // The unsigned char parameter matters: std::tolower is undefined for a negative char, and a
  // header byte above 127 can be one.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// The -1 for any other character lets PercentDecoded test a digit and read its value with the same
// function.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

} // namespace

bool OriginPolicy::Allow(std::string_view origin) {
  std::string lower = Lower(origin);
  while (!lower.empty() && lower.back() == '/')
    lower.pop_back();
  const std::size_t scheme = lower.find("://");
  if (scheme == std::string::npos) return false;
  const std::string protocol = lower.substr(0, scheme);
  const std::string host = lower.substr(scheme + 3);
  // A path, query, fragment, user name or space after the scheme means that more than an origin
  // was given. A port is fine and stays part of the host.
  if ((protocol != "http" && protocol != "https") || host.empty() || host.find_first_of("/?#@ ") != std::string::npos)
    return false;
  // An origin given twice is stored once, and the second call still returns true.
  if (std::find(_origins.begin(), _origins.end(), lower) == _origins.end()) {
    _origins.push_back(lower);
    _hosts.push_back(host);
  }
  return true;
}

bool OriginPolicy::HostAllowed(const Request& request) const {
  const auto host = request.find(http::field::host);
  if (host == request.end()) return false;
  const std::string given = Lower(host->value());
  return std::find(_hosts.begin(), _hosts.end(), given) != _hosts.end();
}

bool OriginPolicy::OriginAllowed(const Request& request) const {
  const auto origin = request.find(http::field::origin);
  // A missing header gives false, so a caller that also serves requests sent without an Origin has
  // to decide about those itself.
  if (origin == request.end()) return false;
  const std::string given = Lower(origin->value());
  return std::find(_origins.begin(), _origins.end(), given) != _origins.end();
}

void AddSecurityHeaders(http::fields& fields, bool tls) {
  // No inline script or style anywhere: the pages load the server's own files only, and talk to
  // the server only ('self' covers its WebSocket too).
  fields.set("Content-Security-Policy",
             "default-src 'none'; script-src 'self'; style-src 'self'; img-src 'self'; connect-src 'self'; "
             "form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
  fields.set("X-Content-Type-Options", "nosniff");
  fields.set("X-Frame-Options", "DENY");
  // The start-up address holds the token: no page ever tells another site where it came from.
  fields.set("Referrer-Policy", "no-referrer");
  fields.set("Cross-Origin-Opener-Policy", "same-origin");
  fields.set("Cross-Origin-Resource-Policy", "same-origin");
  fields.set(http::field::cache_control, "no-store");
  // A year in seconds (365 * 86400). Browsers ignore this header over plain HTTP, so it goes out
  // under TLS alone.
  if (tls) fields.set("Strict-Transport-Security", "max-age=31536000");
}

std::string SessionCookieName(bool tls) {
  // Browsers accept the __Host- prefix only with Secure, Path=/ and no Domain, which is what
  // CookieHeader writes under TLS. In the clear there is no Secure, and they would drop such a
  // cookie.
  return tls ? "__Host-zundrel_session" : "zundrel_session";
}

std::string CookieHeader(std::string_view name, std::string_view value, bool tls, long maxAge) {
  std::string header = std::string(name) + "=" + std::string(value) + "; Path=/; HttpOnly; SameSite=Strict";
  if (tls) header += "; Secure";
  header += "; Max-Age=" + std::to_string(maxAge);
  return header;
}

std::string CookieOf(const Request& request, std::string_view name) {
  const auto [first, last] = request.equal_range(http::field::cookie);
  for (auto field = first; field != last; ++field) {
    std::string_view cookies = field->value();
    while (!cookies.empty()) {
      // The last pair has no ';': find gives npos and min turns it into the length. In "a=1; b=2"
      // the first end is 3, and " b=2" is left for the next round.
      const std::size_t end = std::min(cookies.find(';'), cookies.size());
      std::string_view pair = cookies.substr(0, end);
      cookies.remove_prefix(std::min(end + 1, cookies.size()));
      while (!pair.empty() && pair.front() == ' ')
        pair.remove_prefix(1);
      const std::size_t equals = pair.find('=');
      // Only the first '=' separates, so a value may contain more of them. Names are compared with
      // their case.
      if (equals != std::string_view::npos && pair.substr(0, equals) == name)
        return std::string(pair.substr(equals + 1));
    }
  }
  return "";
}

std::string_view PathOf(std::string_view target) {
  return target.substr(0, std::min(target.find('?'), target.size()));
}

std::string PercentDecoded(std::string_view text, bool plusIsSpace) {
  std::string decoded;
  decoded.reserve(text.size());
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (plusIsSpace && text[at] == '+') {
      decoded += ' ';
    } else if (text[at] == '%' && at + 2 < text.size() && HexValue(text[at + 1]) >= 0 && HexValue(text[at + 2]) >= 0) {
      // "%2F" gives 2 * 16 + 15 = 47, a '/'. The result is not decoded again, so "%2541" becomes
      // "%41" and stays so.
      decoded += static_cast<char>(HexValue(text[at + 1]) * 16 + HexValue(text[at + 2]));
      at += 2;
    } else {
      decoded += text[at];
    }
  }
  return decoded;
}

std::string PercentEncoded(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string encoded;
  for (char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (std::isalnum(byte) || c == '-' || c == '.' || c == '_' || c == '~') {
      encoded += c;
    } else {
      encoded += '%';
      encoded += kHex[byte >> 4];
      encoded += kHex[byte & 15];
    }
  }
  return encoded;
}

std::map<std::string, std::string> QueryOf(std::string_view target) {
  std::map<std::string, std::string> query;
  const std::size_t mark = target.find('?');
  if (mark == std::string_view::npos) return query;
  std::string_view rest = target.substr(mark + 1);
  while (!rest.empty()) {
    // The text is split before it is decoded, so an escaped "%26" or "%3D" ends up inside a name
    // or value instead of separating two.
    const std::size_t end = std::min(rest.find('&'), rest.size());
    const std::string_view pair = rest.substr(0, end);
    rest.remove_prefix(std::min(end + 1, rest.size()));
    const std::size_t equals = pair.find('=');
    std::string name = PercentDecoded(pair.substr(0, equals), true);
    std::string value = equals == std::string_view::npos ? "" : PercentDecoded(pair.substr(equals + 1), true);
    // emplace leaves an existing entry alone, which is what keeps the first value of a repeated
    // name.
    query.emplace(std::move(name), std::move(value));
  }
  return query;
}

std::string LoggedText(std::string_view text) {
  return qor::EscapeControls(text);
}

} // namespace zundrel::web
