// A QValidator that asks a line editor's validator of the UI model.
#include "VidValidatorAdapter.h"

#include "Platform/UiModel.h"

namespace studio {

VidValidatorAdapter::VidValidatorAdapter(QORVidValidator* validator, QObject* parent)
    : QValidator(parent), _validator(validator) {}

VidValidatorAdapter::~VidValidatorAdapter() = default;

QValidator::State VidValidatorAdapter::validate(QString& input, int&) const {
  return qor::ValidatorAccepts(_validator.get(), QORUnicodeString(input.toStdString())) ? Acceptable : Invalid;
}

} // namespace studio
