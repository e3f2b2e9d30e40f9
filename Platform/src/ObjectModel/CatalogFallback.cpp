// Stand-in for the message catalog service while the platform is built without its catalog unit:
// a weak definition, replaced at link time by the catalog unit's own.
#include "Framework/QORCatalog.h"

__attribute__((weak)) QORUnicodeString QORMsgCatalog::BuildMessage(const char*, const char*, const QORUnicodeString*,
                                                                   int, const QORUnicodeString& defaultMessage,
                                                                   const char*) {
  return defaultMessage;
}
