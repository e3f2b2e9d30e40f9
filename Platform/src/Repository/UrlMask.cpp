// Masks the passwords of PostgreSQL URLs in any text the programs show, reading each URL as libpq
// reads it, so that what libpq would send as a password is never shown, however it is written.
#include "Repository/UrlMask.h"

#include "Platform/Repository.h"

#include <libpq-fe.h>

#include <cctype>
#include <memory>
#include <optional>
#include <vector>

namespace qor {

namespace {

constexpr const char* kMask = "***";
/// The keys of libpq's connection parameters that hold secrets.
constexpr const char* kSecretKeys[] = {"password", "sslpassword"};

bool IsSecretKey(std::string_view key) {
  for (const char* secret : kSecretKeys)
    if (key == secret) return true;
  return false;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/// %XX decoded, as libpq decodes the parts of a URI.
std::string Decoded(std::string_view text) {
  std::string decoded;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '%' && at + 2 < text.size()) {
      const int high = HexValue(text[at + 1]);
      const int low = HexValue(text[at + 2]);
      if (high >= 0 && low >= 0) {
        decoded += static_cast<char>(high * 16 + low);
        at += 2;
        continue;
      }
    }
    decoded += text[at];
  }
  return decoded;
}

struct OptionsFreer {
  void operator()(PQconninfoOption* options) const { PQconninfoFree(options); }
};

/// The secrets libpq would take from `url`; null when libpq cannot read it.
std::optional<std::vector<std::string>> SecretsOf(const std::string& url) {
  char* failure = nullptr;
  std::unique_ptr<PQconninfoOption, OptionsFreer> options(PQconninfoParse(url.c_str(), &failure));
  if (failure) PQfreemem(failure);
  if (!options) return std::nullopt;
  std::vector<std::string> secrets;
  for (const PQconninfoOption* option = options.get(); option->keyword; ++option)
    if (IsSecretKey(option->keyword) && option->val && *option->val) secrets.emplace_back(option->val);
  return secrets;
}

/// The query of a URL with the value of each secret key masked; keys are read decoded, as libpq
/// reads them (`pass%77ord` is `password`).
std::string MaskedQuery(std::string_view query) {
  std::string masked;
  std::size_t start = 0;
  while (start <= query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string_view::npos) end = query.size();
    const std::string_view pair = query.substr(start, end - start);
    const std::size_t equals = pair.find('=');
    if (start > 0) masked += '&';
    if (equals != std::string_view::npos && IsSecretKey(Decoded(pair.substr(0, equals))))
      masked += std::string(pair.substr(0, equals + 1)) + kMask;
    else
      masked += pair;
    start = end + 1;
  }
  return masked;
}

/// True when `secret` shows in `text`, as written or percent-encoded.
bool Shows(const std::string& text, const std::string& secret) {
  if (secret.empty()) return false;
  return text.find(secret) != std::string::npos || Decoded(text).find(secret) != std::string::npos;
}

bool IsPostgresUrl(const std::string& url) {
  return url.starts_with("postgresql://") || url.starts_with("postgres://");
}

/// The URL that a product's address hands to libpq: up to its first '#'.
std::string BeforeRoot(const std::string& url) {
  return url.substr(0, url.find('#'));
}

/// Whether libpq reads no secret but the mask from `masked`, the masking of `url`.
bool HidesEverySecret(const std::string& url, const std::string& masked) {
  const std::optional<std::vector<std::string>> left = SecretsOf(BeforeRoot(masked));
  if (left) {
    for (const std::string& secret : *left)
      if (secret != kMask) return false;
    return true;
  }
  for (const std::string& secret : SecretsOf(BeforeRoot(url)).value_or(std::vector<std::string>{}))
    if (Shows(masked, secret)) return false;
  return true;
}

/// Where the user information of a URL ends as written, and as libpq reads it.
struct UserInformation {
  std::size_t start = 0;
  /// The '@' of the user information as libpq reads it (the first, when no '/' comes before it),
  /// and the last '@' before the parameters; npos when there is none.
  std::size_t firstAt = std::string::npos;
  std::size_t lastAt = std::string::npos;
  bool readAsWritten = true;
};

UserInformation UserInformationOf(std::string_view url) {
  UserInformation found;
  found.start = url.find("://") + 3;
  found.firstAt = url.find('@', found.start);
  if (found.firstAt == std::string_view::npos) return found;
  const std::size_t query = url.find('?', found.firstAt);
  for (std::size_t at = found.firstAt; at != std::string_view::npos && (query == std::string_view::npos || at < query);
       at = url.find('@', at + 1))
    found.lastAt = at;
  const std::size_t slash = url.find('/', found.start);
  found.readAsWritten = found.firstAt == found.lastAt && (slash == std::string_view::npos || slash > found.firstAt);
  return found;
}

/// One URL (and what follows it up to a blank: a product's "#ROOT") with its secrets masked.
std::string MaskUrl(const std::string& url) {
  // libpq takes the user information up to the first '@' before any '/'; a password holding an
  // unencoded '/' or '@' is read otherwise, and then everything up to the last '@' before the
  // parameters goes.
  const UserInformation user = UserInformationOf(url);
  const std::size_t start = user.start;
  const std::size_t lastAt = user.lastAt;
  std::string masked = url.substr(0, start);
  std::size_t rest = start;
  if (lastAt != std::string::npos) {
    const std::string_view written(url.data() + start, lastAt - start);
    const std::size_t colon = written.find(':');
    if (!user.readAsWritten)
      masked += kMask;
    else if (colon == std::string_view::npos)
      masked += written;
    else
      masked += std::string(written.substr(0, colon + 1)) + kMask;
    rest = lastAt;
  }
  const std::size_t query = url.find('?', rest);
  if (query == std::string::npos) {
    masked += url.substr(rest);
  } else {
    const std::size_t hash = url.find('#', query);
    masked += url.substr(rest, query + 1 - rest);
    masked += MaskedQuery(
        std::string_view(url).substr(query + 1, hash == std::string::npos ? std::string::npos : hash - query - 1));
    if (hash != std::string::npos) masked += url.substr(hash);
  }
  // Never shown raw: where the mask missed what libpq would read, everything after the scheme
  // goes.
  if (IsPostgresUrl(url) && !HidesEverySecret(url, masked)) return url.substr(0, start) + kMask;
  return masked;
}

/// key=value connection strings: the value of each secret key.
std::string MaskKeywordValues(std::string masked) {
  for (const char* key : kSecretKeys) {
    const std::string written = std::string(key) + "=";
    for (std::size_t found = masked.find(written); found != std::string::npos;
         found = masked.find(written, found + 1)) {
      // "sslpassword=" holds "password=": each is masked where its own key starts.
      if (found > 0 && std::isalnum(static_cast<unsigned char>(masked[found - 1]))) continue;
      const std::size_t start = found + written.size();
      std::size_t end = start;
      if (end < masked.size() && masked[end] == '\'') {
        end = masked.find('\'', end + 1);
        end = end == std::string::npos ? masked.size() : end + 1;
      } else {
        end = masked.find_first_of("& \t\n#", start);
        if (end == std::string::npos) end = masked.size();
      }
      masked.replace(start, end - start, kMask);
    }
  }
  return masked;
}

} // namespace

std::string MaskPassword(std::string_view text) {
  std::string masked;
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t scheme = text.find("://", at);
    if (scheme == std::string_view::npos) break;
    std::size_t begin = scheme;
    while (begin > at && (std::isalnum(static_cast<unsigned char>(text[begin - 1])) || text[begin - 1] == '+' ||
                          text[begin - 1] == '-' || text[begin - 1] == '.'))
      --begin;
    // A URL runs to a blank or a quote.
    std::size_t end = scheme + 3;
    while (end < text.size() && !std::isspace(static_cast<unsigned char>(text[end])) && text[end] != '\'' &&
           text[end] != '"')
      ++end;
    masked += MaskKeywordValues(std::string(text.substr(at, begin - at)));
    const std::string url(text.substr(begin, end - begin));
    // A file's path holds no password, whatever '@' it has.
    masked += url.starts_with("sqlite:") || url.starts_with("file:") ? url : MaskUrl(url);
    at = end;
  }
  masked += MaskKeywordValues(std::string(text.substr(at)));
  return masked;
}

bool IsReadOtherwiseByLibpq(std::string_view url) {
  return (url.starts_with("postgresql://") || url.starts_with("postgres://")) && !UserInformationOf(url).readAsWritten;
}

bool HasHashInUserInformation(std::string_view text) {
  if (!text.starts_with("postgresql://") && !text.starts_with("postgres://")) return false;
  const std::size_t start = text.find("://") + 3;
  const std::size_t hash = text.find('#', start);
  const std::size_t slash = text.find('/', start);
  return hash != std::string_view::npos && (slash == std::string_view::npos || hash < slash) &&
         text.find('@', hash) != std::string_view::npos;
}

bool HoldsPassword(std::string_view url) {
  return MaskPassword(url) != url;
}

} // namespace qor
