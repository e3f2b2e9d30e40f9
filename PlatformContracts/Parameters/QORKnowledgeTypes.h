// Knowledge types, magnitudes and units, value and list parameters, the parameter dictionary and
// the volatile factory.
#pragma once

#include "Framework/QORBaseUnknown.h"
#include "Framework/QORCollections.h"

/// A type of the knowledge model.
class QOR_PLATFORM_API QORIType : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(QORIType)

  virtual QORUnicodeString GetName() = 0;
};
using QORIType_var = QORHandle<QORIType>;

/// A knowledge type with kind tests. Kind tests on names ignore case.
class QOR_PLATFORM_API QORICkeType : public QORIType {
  QOR_DECLARE_IDENTITY(QORICkeType)

  /// True when this type is `name` or derives from it.
  virtual QORCke::Boolean IsaKindOfName(const char* name) = 0;
  /// True when this type is `type` or derives from it; false for a null type.
  virtual QORCke::Boolean IsaKindOfType(QORIType* type) = 0;
};
using QORICkeType_var = QORHandle<QORICkeType>;

/// A unit of a magnitude.
class QOR_PLATFORM_API QORICkeUnit : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(QORICkeUnit)

  /// Its full English name ("millimetre").
  virtual QORUnicodeString GetName() = 0;
  /// Its symbol ("mm").
  virtual QORUnicodeString GetSymbol() = 0;
};
using QORICkeUnit_var = QORHandle<QORICkeUnit>;

/// A dimensioned type (length, angle...) with its units.
class QOR_PLATFORM_API QORICkeMagnitude : public QORICkeType {
  QOR_DECLARE_IDENTITY(QORICkeMagnitude)

  /// The default unit, or null.
  virtual QORICkeUnit_var GetDefaultUnit() = 0;
  /// The units (QORICkeUnit) in table order; the magnitude owns the list and keeps it for the
  /// session. Null when it has none.
  virtual QORListValQORBaseUnknown_var* ListUnits() = 0;
};
using QORICkeMagnitude_var = QORHandle<QORICkeMagnitude>;

/// The types known by name.
class QOR_PLATFORM_API QORIParmDictionary : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(QORIParmDictionary)

  /// The dictionary type of that name ("Length", "Real", "String"...), or null.
  virtual QORIType_var FindTypeByName(const char* name) = 0;
};
using QORIParmDictionary_var = QORHandle<QORIParmDictionary>;

/// The dictionary's basic types (borrowed; they live as long as the platform).
class QOR_PLATFORM_API QORParmDictionary {
public:
  static QORIType* RealType();
  static QORIType* BooleanType();
  static QORIType* StringType();
  static QORIType* IntegerType();
};

/// A value: an item of a list parameter, or the value of a parameter.
class QOR_PLATFORM_API QORIValue : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(QORIValue)

  /// The item's text as stored.
  virtual HRESULT GetText(QORUnicodeString& text) = 0;
  /// The item's number (MKS); 0 and a failure when it holds no number.
  virtual HRESULT GetReal(double& value) = 0;

  /// The value's text for display; fails when there is nothing to show.
  virtual HRESULT GetValueText(QORUnicodeString& text) = 0;
  /// The value as a text that reads back to it (numbers: MKS, with the MKS unit for magnitudes;
  /// Booleans: the locale's literal).
  virtual QORUnicodeString ValueAsText() = 0;
  /// The value as an MKS number (0 for texts).
  virtual double ValueAsReal() = 0;
};
using QORIValue_var = QORHandle<QORIValue>;

/// A list parameter: values counted from 1.
class QOR_PLATFORM_API QORIList : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(QORIList)

  virtual int Size() = 0;
  /// Item at `position` (from 1); fails out of range.
  virtual HRESULT GetItem(int position, QORIValue_var& item) = 0;
  /// Appends `value` when `position` is 0, else inserts it at `position`. The list keeps a reference.
  virtual HRESULT AddValue(int position, const QORIValue_var& value) = 0;
  /// Removes the item at `position` (from 1); the following ones move up.
  virtual HRESULT RemoveAt(int position) = 0;
  virtual HRESULT RemoveAll() = 0;
};
using QORIList_var = QORHandle<QORIList>;

/// Makes volatile parameters: lists and string values that belong to no model.
class QOR_PLATFORM_API QORIVolatileFactory : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(QORIVolatileFactory)

  /// A new empty list parameter (offers QORIList).
  virtual QORBaseUnknown_var CreateList(const QORUnicodeString& name) = 0;
  /// A new string parameter holding `text` (offers QORIValue).
  virtual QORBaseUnknown_var CreateString(const QORUnicodeString& name, const QORUnicodeString& text) = 0;
};
using QORIVolatileFactory_var = QORHandle<QORIVolatileFactory>;

class QOR_PLATFORM_API QORCkeGlobalFunctions {
public:
  /// The parameter dictionary, or null when the knowledge services are not started.
  static QORIParmDictionary_var GetParmDictionary();
  static QORIVolatileFactory_var GetVolatileFactory();
  /// The magnitude whose units a parameter of `type` is measured in: Length for "LengthParameter",
  /// the type itself for a magnitude; null for a type without units (Real, Integer, String,
  /// Boolean...) and for a null type. A new handle on a type that lives as long as the platform.
  static QORICkeMagnitude_var GetMagnitudeOfType(QORIType* type);
};
