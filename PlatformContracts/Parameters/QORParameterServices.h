// Services of the knowledge and parameter layers: numbers and units, type tests, string formats,
// parameter utilities and knowledge type lookup. Number texts never depend on the user's locale.
#pragma once

#include "Framework/QORCollections.h"
#include "Parameters/QORIPLMParameter.h"
#include "Parameters/QORKnowledgeTypes.h"

class QOR_PLATFORM_API QORCkeValueServices {
public:
  /// Reads a number in C notation with an optional unit symbol after it (spaces around allowed)
  /// and gives it in MKS units. Anything else gives false and 0.0: `value` is always set.
  static QORCke::Boolean IsNumerical(const QORUnicodeString& text, double& value);
  /// `text` followed by `symbol`; unchanged when the symbol is empty or the text already ends with
  /// a known unit symbol.
  static QORUnicodeString AddUnitExtension(const QORUnicodeString& text, const QORUnicodeString& symbol);
  /// `value` (MKS) in the unit `symbol` of `magnitude` (empty symbol: the default unit). For an
  /// unknown symbol `result` is `value` unchanged and the answer is a failure.
  static HRESULT MKSToUnitGivenBySymbol(double value, const QORUnicodeString& symbol, double& result,
                                        const QORICkeMagnitude_var& magnitude);
  /// True when `text` is a valid value of `type`.
  static QORCke::Boolean TypeIsCompliant(QORIType* type, const QORUnicodeString& text);
};

class QOR_PLATFORM_API QORCkeNumbersDisplay {
public:
  /// Read/write decimals of a magnitude (3 unless the model says otherwise).
  static int GetRWDecimalsNbProperty(const QORICkeMagnitude_var& magnitude);
  /// `value` rounded to `decimals` as printf("%.*f") does, without trailing zeros or point; "-0"
  /// is "0"; the decimal point is always ".".
  static QORUnicodeString DoubleToUString(double value, int decimals, int reserved = 0, bool scientific = false);
  /// The same as a narrow text allocated with malloc; the caller frees it.
  static char* DoubleToString(double value, int decimals, int reserved = 0, bool scientific = false);
};

class QOR_PLATFORM_API QORPLMParameterPrivateServices {
public:
  /// The knowledge type name of parameter ports.
  static const QORUnicodeString _usParameterPort;

  /// True when `type` is `name` or derives from it (case ignored); false for a null type.
  static bool IsaKindOf(const QORIType_var& type, const char* name);
  /// True when `text` is a valid value of `type`.
  static bool TypeIsCompliant(const QORICkeType_var& type, const QORUnicodeString& text);
  /// False when both limits are set and the lower is above the upper, or they are equal and one
  /// of them is excluded.
  static bool IsRangeConsistent(double min, int minMode, double max, int maxMode);
  static HRESULT GetParameterInternalName(const QORIPLMParameter_var& parameter, QORUnicodeString& name);
  /// The object holding the parameter; fails when it has none.
  static HRESULT GetAggregatingObject(const QORIPLMParameter_var& parameter, QORBaseUnknown_var& owner);
};

class QOR_PLATFORM_API QORPLMParameterStringFormats {
public:
  /// The default text of the string format `format`; fails (empty text) for an unknown format.
  static HRESULT GetDefaultValue(const QORUnicodeString& format, QORUnicodeString& text);
};

/// The parameter layer's utilities and switches.
class QOR_PLATFORM_API QORPLMParameterUtilities : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORPLMParameterUtilities)

  /// The diagnostic switch of the session.
  static bool DisplayBO();
  /// The utilities with a new reference that the caller releases.
  static HRESULT GetPLMParameterUtilities(QORPLMParameterUtilities*& utilities);

  /// The parameter reorder switch of the session.
  virtual bool IsParameterReorderActive();
  /// Appends the child parameters of `owner`, in order.
  virtual HRESULT ListChildParameters(const QORBaseUnknown_var& owner, QORListValQORBaseUnknown_var& parameters);

  QORPLMParameterUtilities();

protected:
  ~QORPLMParameterUtilities() override;
};

class QOR_PLATFORM_API QORCkeTypeProtectedServices {
public:
  /// The knowledge type named `name` (for example the port type).
  static HRESULT RetrieveKnowledgeType(const char* name, QORIType_var& type);
};
