// Browser sessions and failed attempts.
#include "BrowserSessions.h"

#include "Secrets.h"

namespace zundrel::web {

namespace {

using Clock = std::chrono::steady_clock;

} // namespace

bool BrowserSessions::Ended(const BrowserSession& session, Clock::time_point now) const {
  if (now - session.created > _limits.lifetime) return true;
  return session.liveSockets == 0 && now - session.used > _limits.idle;
}

std::vector<std::string> BrowserSessions::Expire() {
  const Clock::time_point now = Clock::now();
  std::vector<std::string> ended = std::move(_expired);
  _expired.clear();
  for (auto session = _sessions.begin(); session != _sessions.end();) {
    if (Ended(session->second, now)) {
      ended.push_back(session->second.id);
      session = _sessions.erase(session);
    } else {
      ++session;
    }
  }
  return ended;
}

bool BrowserSessions::Full() {
  if (_sessions.size() < _limits.sessions) return false;
  // Ended ones make room; their ids are handed on at the next Expire.
  for (std::string& id : Expire())
    _expired.push_back(std::move(id));
  return _sessions.size() >= _limits.sessions;
}

BrowserSession* BrowserSessions::Create(const std::string& user) {
  if (Full()) return nullptr;
  std::optional<std::string> id = RandomToken();
  std::optional<std::string> csrf = RandomToken();
  if (!id || !csrf) return nullptr;
  const Clock::time_point now = Clock::now();
  BrowserSession session{*id, *csrf, user, now, now, RateBucket(_limits.requestsPerSecond, _limits.requestBurst), 0};
  auto [placed, added] = _sessions.emplace(Digest(*id), std::move(session));
  return added ? &placed->second : nullptr;
}

BrowserSession* BrowserSessions::Find(std::string_view id) {
  if (id.empty()) return nullptr;
  // Kept by the digest of the id: the time a lookup takes tells nothing of the ids kept.
  const auto found = _sessions.find(Digest(id));
  if (found == _sessions.end()) return nullptr;
  const Clock::time_point now = Clock::now();
  if (Ended(found->second, now)) return nullptr;
  found->second.used = now;
  return &found->second;
}

void BrowserSessions::End(const std::string& id) {
  _sessions.erase(Digest(id));
}

bool AttemptLimiter::MayTry(const std::string& address) {
  const auto found = _buckets.find(address);
  return found == _buckets.end() || found->second.CanTake();
}

void AttemptLimiter::Failed(const std::string& address) {
  if (_buckets.size() >= kAddresses && !_buckets.count(address)) _buckets.clear();
  // Ten at once, then one every six seconds.
  auto [bucket, added] = _buckets.try_emplace(address, 1.0 / 6.0, 10.0);
  bucket->second.Take();
}

} // namespace zundrel::web
