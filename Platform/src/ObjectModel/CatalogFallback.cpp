// Weak stand-in for the message catalog service, so that the platform links without its catalog unit.
// The catalog unit's own definition replaces it at link time.
#include "Framework/QORCatalog.h"

__attribute__((weak)) QORUnicodeString QORMsgCatalog::BuildMessage(const char*, const char*, const QORUnicodeString*,
                                                                   int, const QORUnicodeString& defaultMessage,
                                                                   const char*) {
  return defaultMessage;
}
