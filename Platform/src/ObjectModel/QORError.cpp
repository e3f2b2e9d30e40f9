// Platform error objects, and the recent errors that result codes stand for.
#include "Framework/QORDiagnostics.h"

#include "Framework/QORCatalog.h"
#include "ObjectModel/ObjectModelInternals.h"
#include "ObjectModel/QORClassDefinition.h"
#include "Platform/Facts.h"

#include <deque>
#include <mutex>

QOR_DEFINE_CLASS(QORError, QORBaseUnknown, QORClassKindImplementation)
QOR_DEFINE_CLASS(QORInputError, QORError, QORClassKindImplementation)

namespace {

/// Result codes standing for recorded errors: failures (negative) in a range of their own.
constexpr std::uint32_t kErrorCodeBase = 0xA0F00000u;
constexpr std::uint32_t kErrorCodeSpan = 0x00100000u;
/// Only so many recent errors are kept; older result codes no longer find their error.
constexpr std::size_t kRecentErrorLimit = 64;

struct RecentError {
  HRESULT code;
  QORHandle<QORError> error;
};

struct RecentErrors {
  std::mutex mutex;
  std::deque<RecentError> errors; // oldest first
  std::uint32_t next = 0;
};

RecentErrors& Recent() {
  return qor::objectmodel::ProcessLived<RecentErrors>();
}

HRESULT NextCode(RecentErrors& recent) {
  const std::uint32_t code = kErrorCodeBase + recent.next;
  recent.next = (recent.next + 1) % kErrorCodeSpan;
  return static_cast<HRESULT>(code);
}

/// Kept errors are the account's permanent objects while they are kept: a session that raised
/// errors is not reported as leaking them.
void Keep(RecentErrors& recent, HRESULT code, QORError* error) {
  recent.errors.push_back({code, QORHandle<QORError>(error)});
  qor::objectmodel::SetPermanent(error, true);
  while (recent.errors.size() > kRecentErrorLimit) {
    QORHandle<QORError> dropped = std::move(recent.errors.front().error);
    recent.errors.pop_front();
    qor::objectmodel::SetPermanent(dropped.get(), false);
  }
}

} // namespace

QORError::QORError(const char* key, const char* catalog, const QORUnicodeString& messageText)
    : _key(key ? key : ""), _catalog(catalog ? catalog : ""), _messageText(messageText) {}

QORUnicodeString QORError::GetMessageText() const {
  if (!_messageText.IsEmpty()) return _messageText;
  return QORMsgCatalog::BuildMessage(_catalog.c_str(), _key.c_str());
}

HRESULT QORError::GetReturn(int severity, QORError* error, void*, const char*, int) {
  if (!error) return E_FAIL;
  qor::Fact fact{
      qor::FactKind::Error, error->_catalog + "/" + error->_key, error->GetMessageText().Utf8(), 0, {}, {}, {}, 0};
  fact.arguments.push_back(std::to_string(severity));
  HRESULT code;
  {
    RecentErrors& recent = Recent();
    std::lock_guard lock(recent.mutex);
    code = NextCode(recent);
    Keep(recent, code, error);
  }
  fact.result = code;
  qor::RecordFact(std::move(fact));
  return code;
}

QORError* QORError::QORGetLastError(HRESULT result, void*) {
  RecentErrors& recent = Recent();
  std::lock_guard lock(recent.mutex);
  for (auto kept = recent.errors.rbegin(); kept != recent.errors.rend(); ++kept) {
    if (kept->code != result) continue;
    kept->error->AddRef();
    return kept->error.get();
  }
  return nullptr;
}

QORInputError::QORInputError(const char* key, const char* catalog) : QORError(key, catalog) {}
