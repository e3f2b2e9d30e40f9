// The character filter of the publication name editor.
#include "QORPLMParmNameValidator.h"

namespace {

bool IsRefusedInName(unsigned int code) {
  return code == '!' || code == ':' || code == '<' || code == '>';
}

} // namespace

int QORPLMParmNameValidator::ValidateText(const QORUnicodeString& /*text*/) {
  return Acceptable;
}

int QORPLMParmNameValidator::ValidateCharacter(unsigned int code) {
  return IsRefusedInName(code) ? Invalid : Acceptable;
}
