// A QValidator that asks a line editor's validator of the UI model.
#include "VidValidatorAdapter.h"

namespace studio {

VidValidatorAdapter::VidValidatorAdapter(QORVidValidator* validator, QObject* parent)
    : QValidator(parent), _validator(validator) {}

VidValidatorAdapter::~VidValidatorAdapter() = default;

QValidator::State VidValidatorAdapter::validate(QString& input, int&) const {
  if (!_validator) return Acceptable;
  for (char32_t code : input.toUcs4()) {
    if (_validator->ValidateCharacter(static_cast<unsigned int>(code)) == QORVidValidator::Invalid) return Invalid;
  }
  if (_validator->ValidateText(QORUnicodeString(input.toStdString())) == QORVidValidator::Invalid) return Invalid;
  return Acceptable;
}

void VidValidatorAdapter::fixup(QString& input) const {
  if (!_validator) return;
  QORUnicodeString text(input.toStdString());
  _validator->FixUp(text);
  input = QString::fromStdString(text.Utf8());
}

} // namespace studio
