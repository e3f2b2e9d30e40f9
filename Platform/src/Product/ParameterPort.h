// A publication: a parameter port on the product's root that points at a parameter.
//
// Its reads are those of the pointed parameter; its writes are refused (and recorded all the same).
#pragma once

#include "Parameters/QORPublications.h"
#include "Product/ModelParameter.h"

namespace qor {

class ParameterPort final : public ProductNode,
                            public PLMIPublication,
                            public QORIPLMParameterPort,
                            public QORIPLMParameter {
public:
  static const char* ClassName() { return "ParameterPort"; }

  /// A port named `name` on `holder` (its owner, which holds it) pointing at `target`.
  ParameterPort(std::string name, ProductNode* holder, ModelParameter* target);

  /// The pointed parameter (borrowed), or null once detached.
  ModelParameter* Target() const { return _target.get(); }
  /// "<holder path>#<name>": ports are no path elements, so their writes are recorded under this.
  std::string Path() const override;

  HRESULT GetPublicationName(QORUnicodeString& name) override;
  HRESULT GetPublishedObject(QORBaseUnknown_var& target) override;
  HRESULT GetPointedParameter(QORBaseUnknown_var& parameter) override;

  // Reads forwarded to the pointed parameter; a failure once detached.
  HRESULT GetType(QORIType_var& type) override;
  HRESULT GetValueMode(int& mode) override;
  HRESULT GetValue(QORIValue_var& value) override;
  HRESULT GetTitle(QORUnicodeString& title) override;
  HRESULT GetDescription(QORUnicodeString& description) override;
  HRESULT GetRole(QORUnicodeString& role) override;
  HRESULT GetDisplayUnitSymbol(QORUnicodeString& symbol) override;
  HRESULT GetLimits(double& min, int& minMode, double& max, int& maxMode) override;
  HRESULT GetTolerances(double& min, double& max, bool& percent) override;
  HRESULT GetPrecisions(double& min, double& max, bool& percent) override;
  HRESULT GetMultipleValues(QORIList_var& list) override;
  HRESULT GetAuthorizedValues(QORIList_var& list) override;

  // Writers: each one fails with E_FAIL and changes nothing.
  HRESULT SetTitle(const QORUnicodeString& title) override;
  HRESULT SetRole(const QORUnicodeString& role) override;
  HRESULT SetDescription(const QORUnicodeString& description) override;
  HRESULT SetDisplayUnitSymbol(const QORUnicodeString& symbol) override;
  HRESULT SetLimits(double min, int minMode, double max, int maxMode) override;
  HRESULT SetBooleanValue(bool value) override;
  HRESULT SetStringValue(const QORUnicodeString& value) override;
  HRESULT SetRealValue(double value) override;
  HRESULT SetIntegerValue(int value) override;
  HRESULT SetValueFromText(const QORUnicodeString& text) override;
  HRESULT RemoveValue() override;
  HRESULT SetMultipleValues(const QORIList_var& list) override;
  HRESULT SetAuthorizedValues(const QORIList_var& list) override;
  HRESULT SetToleranceMin(double value, bool percent) override;
  HRESULT SetToleranceMax(double value, bool percent) override;
  HRESULT RemoveTolerances() override;
  HRESULT SetPrecisionMin(double value, bool percent) override;
  HRESULT SetPrecisionMax(double value, bool percent) override;
  HRESULT RemovePrecisions() override;

  void Detach() override;

protected:
  ~ParameterPort() override;

private:
  HRESULT Refused(const char* operation, std::vector<std::string> arguments);

  QORHandle<ModelParameter> _target;
};

} // namespace qor
