// The browsers signed in to the server: a random session id in an HttpOnly cookie, a CSRF token
// the pages send back with every change, who signed in, and how much the session may ask a
// second. Sessions end when unused for a while or after a day whatever happens, and the server
// keeps no more than its limit. Network thread only.
#pragma once

#include "RateBucket.h"

#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zundrel::web {

struct SessionLimits {
  std::size_t sessions = 32;
  std::chrono::minutes idle{30};
  std::chrono::hours lifetime{24};
  /// Requests a session may make a second on average, and at once (a page scrolled fast reads
  /// many windows of rows).
  double requestsPerSecond = 100;
  double requestBurst = 400;
};

struct BrowserSession {
  std::string id;
  std::string csrf;
  /// The user signed in (the database's user on PostgreSQL; the author of revisions on SQLite).
  std::string user;
  std::chrono::steady_clock::time_point created;
  std::chrono::steady_clock::time_point used;
  RateBucket requests;
  /// Open WebSockets: a session with one open is in use.
  int liveSockets = 0;
};

class BrowserSessions {
public:
  explicit BrowserSessions(SessionLimits limits) : _limits(limits) {}

  const SessionLimits& Limits() const { return _limits; }
  /// True when a new session would be refused (after the ended ones are dropped).
  bool Full();
  /// A new session for `user`; null when full or when the random generator fails.
  BrowserSession* Create(const std::string& user);
  /// The session of `id` if it is on (and marks it used), else null.
  BrowserSession* Find(std::string_view id);
  void End(const std::string& id);
  /// Ends the sessions unused for longer than the idle time, or older than the lifetime; gives
  /// their ids (their platform sessions are to be closed too).
  std::vector<std::string> Expire();
  std::size_t Count() const { return _sessions.size(); }

private:
  bool Ended(const BrowserSession& session, std::chrono::steady_clock::time_point now) const;

  SessionLimits _limits;
  std::map<std::string, BrowserSession, std::less<>> _sessions;
  std::vector<std::string> _expired;
};

/// Failed sign-ins and tokens from one address: a few a minute, then refused for a while, so that
/// a password or a token cannot be guessed at network speed.
class AttemptLimiter {
public:
  /// True when `address` may try now.
  bool MayTry(const std::string& address);
  void Failed(const std::string& address);

private:
  static constexpr std::size_t kAddresses = 4096;
  std::map<std::string, RateBucket> _buckets;
};

} // namespace zundrel::web
