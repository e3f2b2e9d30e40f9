// The PLM parameter and the interfaces of the objects around it.
#pragma once

#include "Framework/QORBaseUnknown.h"
#include "Parameters/QORKnowledgeTypes.h"

/// A typed parameter of the PLM model. Numbers are MKS. Every writer is recorded as a write event
/// of the session, whether it succeeds or not. A reader that fails leaves its outputs as they were.
class QOR_PLATFORM_API QORIPLMParameter : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(QORIPLMParameter)

  virtual HRESULT GetType(QORIType_var& type) = 0;
  /// 1 single value, 2 multiple values, 0 no value.
  virtual HRESULT GetValueMode(int& mode) = 0;
  /// Fails when the parameter has no value.
  virtual HRESULT GetValue(QORIValue_var& value) = 0;
  virtual HRESULT GetTitle(QORUnicodeString& title) = 0;
  virtual HRESULT GetDescription(QORUnicodeString& description) = 0;
  virtual HRESULT GetRole(QORUnicodeString& role) = 0;
  virtual HRESULT GetDisplayUnitSymbol(QORUnicodeString& symbol) = 0;
  /// Modes: 0 none, 1 included, 2 excluded (a stored 3 reads as 1).
  virtual HRESULT GetLimits(double& min, int& minMode, double& max, int& maxMode) = 0;
  /// Fail when the parameter has none.
  virtual HRESULT GetTolerances(double& min, double& max, bool& percent) = 0;
  virtual HRESULT GetPrecisions(double& min, double& max, bool& percent) = 0;
  virtual HRESULT GetMultipleValues(QORIList_var& list) = 0;
  /// Fails when the parameter has no authorized values.
  virtual HRESULT GetAuthorizedValues(QORIList_var& list) = 0;

  virtual HRESULT SetTitle(const QORUnicodeString& title) = 0;
  virtual HRESULT SetRole(const QORUnicodeString& role) = 0;
  virtual HRESULT SetDescription(const QORUnicodeString& description) = 0;
  virtual HRESULT SetDisplayUnitSymbol(const QORUnicodeString& symbol) = 0;
  /// Fails only for limits that contradict each other; (0, 0, 0, 0) removes both.
  virtual HRESULT SetLimits(double min, int minMode, double max, int maxMode) = 0;
  virtual HRESULT SetBooleanValue(bool value) = 0;
  virtual HRESULT SetStringValue(const QORUnicodeString& value) = 0;
  virtual HRESULT SetRealValue(double value) = 0;
  virtual HRESULT SetIntegerValue(int value) = 0;
  /// Reads `text` (a number with an optional unit, a text, a literal) as a value of the type.
  virtual HRESULT SetValueFromText(const QORUnicodeString& text) = 0;
  virtual HRESULT RemoveValue() = 0;
  /// The list's items are read from their texts; an empty list removes the parameter's list.
  virtual HRESULT SetMultipleValues(const QORIList_var& list) = 0;
  virtual HRESULT SetAuthorizedValues(const QORIList_var& list) = 0;
  virtual HRESULT SetToleranceMin(double value, bool percent) = 0;
  virtual HRESULT SetToleranceMax(double value, bool percent) = 0;
  virtual HRESULT RemoveTolerances() = 0;
  virtual HRESULT SetPrecisionMin(double value, bool percent) = 0;
  virtual HRESULT SetPrecisionMax(double value, bool percent) = 0;
  virtual HRESULT RemovePrecisions() = 0;
};
using QORIPLMParameter_var = QORHandle<QORIPLMParameter>;

/// A parameter port: a parameter that points at another one (a publication).
class QOR_PLATFORM_API QORIPLMParameterPort : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(QORIPLMParameterPort)

  /// The parameter it points at.
  virtual HRESULT GetPointedParameter(QORBaseUnknown_var& parameter) = 0;
};
using QORIPLMParameterPort_var = QORHandle<QORIPLMParameterPort>;

/// A knowledge parameter.
class QOR_PLATFORM_API QORICkeParm : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(QORICkeParm)

  /// The full name, its parts separated by backslashes ("Bracket\Arm.1\Width").
  virtual QORUnicodeString GetFullName() = 0;
};
using QORICkeParm_var = QORHandle<QORICkeParm>;

/// An object of a path that designates a knowledge parameter.
class QOR_PLATFORM_API QORIParmSelector : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(QORIParmSelector)

  virtual HRESULT GetSelectedParm(QORICkeParm_var& parameter) = 0;
};
using QORIParmSelector_var = QORHandle<QORIParmSelector>;

/// A navigation instance: an entry that stands for another parameter.
class QOR_PLATFORM_API QORIPLMNavInstance : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(QORIPLMNavInstance)

  /// The object it instantiates; fails when that is missing.
  virtual HRESULT GetReference(QORBaseUnknown_var& reference) = 0;
};
using QORIPLMNavInstance_var = QORHandle<QORIPLMNavInstance>;

/// An object held by an owner.
class QOR_PLATFORM_API QORIInstance : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(QORIInstance)

  /// The owner; fails (null) for the root.
  virtual HRESULT GetOwnerObject(QORBaseUnknown_var& owner) = 0;
};
using QORIInstance_var = QORHandle<QORIInstance>;

/// An object that others can link to.
class QOR_PLATFORM_API QORILinkableObject : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(QORILinkableObject)
};
using QORILinkableObject_var = QORHandle<QORILinkableObject>;

/// What a parameter is published with (accepted by the edit command and not used).
class QOR_PLATFORM_API QORIParmPublisher : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(QORIParmPublisher)
};
using QORIParmPublisher_var = QORHandle<QORIParmPublisher>;
