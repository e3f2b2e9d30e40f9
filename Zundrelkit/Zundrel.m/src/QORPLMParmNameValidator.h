// The character filter of the publication name editor.
#pragma once

#include "CommandFramework.h"

/// Keeps out of a publication name the characters that the platform's names cannot hold; any text
/// as a whole is accepted (length is the editor's own limit).
class QORPLMParmNameValidator : public QORVidValidator {
public:
  QORPLMParmNameValidator() = default;

  /// 0 (accepted) for every text.
  int ValidateText(const QORUnicodeString& text) override;
  /// 2 (refused) for '!', ':', '<' and '>'; 0 for every other code point.
  int ValidateCharacter(unsigned int code) override;

protected:
  ~QORPLMParmNameValidator() override = default;
};
