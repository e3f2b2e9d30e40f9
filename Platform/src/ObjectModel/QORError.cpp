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
  std::uint64_t serial; // how many errors were recorded before it
};

struct RecentErrors {
  std::mutex mutex;
  std::deque<RecentError> errors; // oldest first
  std::uint32_t next = 0;
  std::uint64_t recorded = 0;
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
  recent.errors.push_back({code, QORHandle<QORError>(error), recent.recorded++});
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

HRESULT QORError::GetReturn(int severity, QORError* error, void*, const char* source, int line) {
  if (!error) return E_FAIL;
  error->_source = source ? source : "";
  error->_line = line;
  error->_severity = severity;
  qor::Fact fact{
      qor::FactKind::Error, error->_catalog + "/" + error->_key, error->GetMessageText().Utf8(), 0, {}, {}, {}, 0};
  fact.arguments.push_back(std::to_string(severity));
  // Where it was raised goes with the fact for readers that want it; transcripts print neither.
  fact.path = error->_source;
  fact.arguments.push_back(std::to_string(line));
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

namespace qor::objectmodel {

std::uint64_t RecordedErrorCount() {
  RecentErrors& recent = Recent();
  std::lock_guard lock(recent.mutex);
  return recent.recorded;
}

std::vector<QORHandle<QORError>> ErrorsRecordedSince(std::uint64_t mark) {
  RecentErrors& recent = Recent();
  std::lock_guard lock(recent.mutex);
  std::vector<QORHandle<QORError>> since;
  for (const RecentError& kept : recent.errors) {
    if (kept.serial >= mark) since.push_back(kept.error);
  }
  return since;
}

} // namespace qor::objectmodel
