// Message catalogs and warnings. Catalog texts depend on the session's locale (en, fr, keys).
#pragma once

#include "Framework/QORStrings.h"

class QOR_PLATFORM_API QORMsgCatalog {
public:
  /// The text of `key` in `catalog` for the session's locale; `defaultMessage` when the catalog or
  /// the key is missing. Parameters, when given, replace "/p1", "/p2", ... in the text. In the
  /// locale "keys" the text of every key of the en catalog is "<catalog>/<key>". A catalog name
  /// holding a path separator or ".." is refused (reported; the default is answered).
  static QORUnicodeString BuildMessage(const char* catalog, const char* key,
                                       const QORUnicodeString* parameters = nullptr, int parameterCount = 0,
                                       const QORUnicodeString& defaultMessage = QORUnicodeString(),
                                       const char* source = nullptr);
};

/// The text of `key` in `catalog`; `defaultText` (or the empty text) when it is missing.
QOR_PLATFORM_API QORUnicodeString QORGetNlsString(const char* catalog, const char* key,
                                                  const char* defaultText = nullptr);

/// Shows a modal warning through the attached view; the caller goes on after it.
QOR_PLATFORM_API void QORShowWarning(const QORUnicodeString& message, const char* title, const char* style);
