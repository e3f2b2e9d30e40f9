// A publication: a parameter port that forwards reads and refuses writes.
#include "Product/ParameterPort.h"

#include "Product/ParameterClasses.h"
#include "Product/WriteRecord.h"

#include <utility>

namespace qor {

// Stands in for one parameter: reads of the parameter are passed on to the target, and writes are
// turned away. Without a target those reads return E_FAIL, and the port keeps no copy of the
// values. The setters turn their arguments into texts and hand them to Refused, which records the
// attempt and leaves the target alone. The constructor sets the target and the owner, and Detach
// drops both, after which reads fail while refused writes are still recorded.
ParameterPort::ParameterPort(std::string name, ProductNode* holder, ModelParameter* target)
    : ProductNode(std::move(name), kPortClass), _target(target) {
  SetOwner(holder);
}

ParameterPort::~ParameterPort() = default;

std::string ParameterPort::Path() const {
  // For a holder path "Root" and a port "Width" this gives "Root#Width". Without an owner, as
  // after Detach, it is just "#Width".
  return (Owner() ? Owner()->Path() : std::string()) + "#" + Id();
}

HRESULT ParameterPort::GetPublicationName(QORUnicodeString& name) {
  // The name is the port's own Id, so this read works without a target too.
  name = QORUnicodeString(Id());
  return S_OK;
}

HRESULT ParameterPort::GetPublishedObject(QORBaseUnknown_var& target) {
  // Cleared first, so that a failing call does not leave the caller with an earlier object.
  target = nullptr;
  if (!_target) return E_FAIL;
  // The object is handed out through its QORIPLMParameter interface, shared with the port's own
  // handle.
  target = QORBaseUnknown_var::Share(static_cast<QORIPLMParameter*>(_target.get()));
  return S_OK;
}

HRESULT ParameterPort::GetPointedParameter(QORBaseUnknown_var& parameter) {
  // The published object and the pointed parameter are the same thing for a port, so both
  // contracts give one answer.
  return GetPublishedObject(parameter);
}

HRESULT ParameterPort::GetType(QORIType_var& type) {
  // Here and in the reads below, a port without a target returns before it touches the out
  // arguments. Callers must check the result before they use them.
  if (!_target) return E_FAIL;
  return _target->GetType(type);
}

HRESULT ParameterPort::GetValueMode(int& mode) {
  if (!_target) return E_FAIL;
  return _target->GetValueMode(mode);
}

HRESULT ParameterPort::GetValue(QORIValue_var& value) {
  if (!_target) return E_FAIL;
  return _target->GetValue(value);
}

HRESULT ParameterPort::GetTitle(QORUnicodeString& title) {
  if (!_target) return E_FAIL;
  return _target->GetTitle(title);
}

HRESULT ParameterPort::GetDescription(QORUnicodeString& description) {
  if (!_target) return E_FAIL;
  return _target->GetDescription(description);
}

HRESULT ParameterPort::GetRole(QORUnicodeString& role) {
  if (!_target) return E_FAIL;
  return _target->GetRole(role);
}

HRESULT ParameterPort::GetDisplayUnitSymbol(QORUnicodeString& symbol) {
  if (!_target) return E_FAIL;
  return _target->GetDisplayUnitSymbol(symbol);
}

HRESULT ParameterPort::GetLimits(double& min, int& minMode, double& max, int& maxMode) {
  // All four values come from the one target in a single call, and none of them is written on
  // failure.
  if (!_target) return E_FAIL;
  return _target->GetLimits(min, minMode, max, maxMode);
}

HRESULT ParameterPort::GetTolerances(double& min, double& max, bool& percent) {
  if (!_target) return E_FAIL;
  return _target->GetTolerances(min, max, percent);
}

HRESULT ParameterPort::GetPrecisions(double& min, double& max, bool& percent) {
  if (!_target) return E_FAIL;
  return _target->GetPrecisions(min, max, percent);
}

HRESULT ParameterPort::GetMultipleValues(QORIList_var& list) {
  if (!_target) return E_FAIL;
  return _target->GetMultipleValues(list);
}

HRESULT ParameterPort::GetAuthorizedValues(QORIList_var& list) {
  if (!_target) return E_FAIL;
  return _target->GetAuthorizedValues(list);
}

HRESULT ParameterPort::Refused(const char* operation, std::vector<std::string> arguments) {
  // E_FAIL is passed on as the outcome of the write, and the path is that of the port, so the
  // record tells a write through the port from one made on the parameter itself.
  return RecordWrite(Path(), operation, std::move(arguments), E_FAIL);
}

HRESULT ParameterPort::SetTitle(const QORUnicodeString& title) {
  return Refused("SetTitle", {title.Utf8()});
}

HRESULT ParameterPort::SetRole(const QORUnicodeString& role) {
  return Refused("SetRole", {role.Utf8()});
}

HRESULT ParameterPort::SetDescription(const QORUnicodeString& description) {
  return Refused("SetDescription", {description.Utf8()});
}

HRESULT ParameterPort::SetDisplayUnitSymbol(const QORUnicodeString& symbol) {
  return Refused("SetDisplayUnitSymbol", {symbol.Utf8()});
}

HRESULT ParameterPort::SetLimits(double min, int minMode, double max, int maxMode) {
  // The arguments are recorded in the order of the signature, each limit followed by its mode.
  return Refused("SetLimits",
                 {NumberArgument(min), std::to_string(minMode), NumberArgument(max), std::to_string(maxMode)});
}

HRESULT ParameterPort::SetBooleanValue(bool value) {
  return Refused("SetBooleanValue", {FlagArgument(value)});
}

HRESULT ParameterPort::SetStringValue(const QORUnicodeString& value) {
  return Refused("SetStringValue", {value.Utf8()});
}

HRESULT ParameterPort::SetRealValue(double value) {
  return Refused("SetRealValue", {NumberArgument(value)});
}

HRESULT ParameterPort::SetIntegerValue(int value) {
  return Refused("SetIntegerValue", {std::to_string(value)});
}

HRESULT ParameterPort::SetValueFromText(const QORUnicodeString& text) {
  return Refused("SetValueFromText", {text.Utf8()});
}

HRESULT ParameterPort::RemoveValue() {
  // An operation without arguments is recorded with an empty list.
  return Refused("RemoveValue", {});
}

HRESULT ParameterPort::SetMultipleValues(const QORIList_var& list) {
  // The list is turned into texts for the record and is not applied anywhere.
  return Refused("SetMultipleValues", ListArguments(list));
}

HRESULT ParameterPort::SetAuthorizedValues(const QORIList_var& list) {
  return Refused("SetAuthorizedValues", ListArguments(list));
}

HRESULT ParameterPort::SetToleranceMin(double value, bool percent) {
  // The flag is recorded beside the number because 5 alone does not tell an absolute tolerance
  // from 5 percent. The other tolerance and precision writers do the same.
  return Refused("SetToleranceMin", {NumberArgument(value), FlagArgument(percent)});
}

HRESULT ParameterPort::SetToleranceMax(double value, bool percent) {
  return Refused("SetToleranceMax", {NumberArgument(value), FlagArgument(percent)});
}

HRESULT ParameterPort::RemoveTolerances() {
  return Refused("RemoveTolerances", {});
}

HRESULT ParameterPort::SetPrecisionMin(double value, bool percent) {
  return Refused("SetPrecisionMin", {NumberArgument(value), FlagArgument(percent)});
}

HRESULT ParameterPort::SetPrecisionMax(double value, bool percent) {
  return Refused("SetPrecisionMax", {NumberArgument(value), FlagArgument(percent)});
}

HRESULT ParameterPort::RemovePrecisions() {
  return Refused("RemovePrecisions", {});
}

void ParameterPort::Detach() {
  // Gives up the port's handle on the parameter, so Target() is null from here on and the
  // forwarded reads fail. The owner goes next, which shortens Path(), and the base class then does
  // its own part.
  _target = nullptr;
  SetOwner(nullptr);
  ProductNode::Detach();
}

} // namespace qor
