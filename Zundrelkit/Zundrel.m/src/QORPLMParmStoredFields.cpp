// What OK keeps of a parameter as it is stored.
#include "QORPLMParmStoredFields.h"

#include "QORPLMParmNumberTexts.h"

#include <cmath>

namespace {

/// `number`, stored in the unit `from`, is still a double once the same quantity is in `to`.
bool FitsOtherUnit(double number, const QORUnicodeString& from, const QORUnicodeString& to,
                   const QORICkeMagnitude_var& magnitude) {
  double mks = 0.0;
  if (!QORCkeValueServices::IsNumerical(QORPLMParmNumberTexts::Exact(number) + from, mks)) return false;
  double converted = mks;
  QORCkeValueServices::MKSToUnitGivenBySymbol(mks, to, converted, magnitude);
  return std::isfinite(converted);
}

/// The symbol of the unit `symbol` stands for: the default unit's for the empty symbol.
QORUnicodeString UnitSymbolOf(const QORUnicodeString& symbol, const QORICkeMagnitude_var& magnitude) {
  if (!symbol.IsEmpty() || !magnitude) return symbol;
  const QORICkeUnit_var unit = magnitude->GetDefaultUnit();
  return unit ? unit->GetSymbol() : symbol;
}

} // namespace

QORPLMParmStoredFields::QORPLMParmStoredFields(QORIPLMParameter& parameter, const ChangedFields& changed)
    : _parameter(parameter), _changed(changed) {
  if (FAILED(parameter.GetValue(_value))) _value = nullptr;
  parameter.GetLimits(_limits.minimal, _limits.minimalMode, _limits.maximal, _limits.maximalMode);
  parameter.GetDisplayUnitSymbol(_displayUnit);
}

HRESULT QORPLMParmStoredFields::WriteLimits(const Limits& entered) const {
  const Limits& written = WritesEntry(StoredField::Limits) ? entered : _limits;
  return _parameter.SetLimits(written.minimal, written.minimalMode, written.maximal, written.maximalMode);
}

QORIList_var QORPLMParmStoredFields::ListToWrite(StoredField field, const QORIList_var& entry, bool numbers) const {
  if (WritesEntry(field)) return entry;
  return StoredList(field, numbers);
}

// Read when it is written: a list the panel never loaded (the authorized values of a parameter of
// multiple values) costs nothing until then.
QORIList_var QORPLMParmStoredFields::StoredList(StoredField field, bool numbers) const {
  const QORIVolatileFactory_var factory = QORCkeGlobalFunctions::GetVolatileFactory();
  QORIList_var copy(factory->CreateList("Stored"));
  QORIList_var stored;
  const HRESULT read = field == StoredField::AuthorizedValues ? _parameter.GetAuthorizedValues(stored)
                                                               : _parameter.GetMultipleValues(stored);
  if (FAILED(read) || !stored) return copy;
  const QORUnicodeString name("StoredVal");
  const int size = stored->Size();
  QORIValue_var item;
  for (int position = 1; position <= size; ++position) {
    QORUnicodeString text;
    stored->GetItem(position, item);
    if (numbers) {
      double number = 0.0;
      item->GetReal(number);
      // Without a unit the writers read a number as MKS, which it is.
      text = QORPLMParmNumberTexts::Exact(number);
    } else {
      item->GetText(text);
    }
    copy->AddValue(0, QORIValue_var(factory->CreateString(name, text)));
  }
  return copy;
}

void QORPLMParmStoredFields::WriteSpreads(bool tolerances, double minimal, double maximal, bool percent) const {
  const StoredField field = tolerances ? StoredField::Tolerances : StoredField::Precisions;
  bool write = minimal != 0.0 && maximal != 0.0;
  if (!WritesEntry(field)) {
    // Read now: a display unit written before has converted them into it.
    const HRESULT read = tolerances ? _parameter.GetTolerances(minimal, maximal, percent)
                                    : _parameter.GetPrecisions(minimal, maximal, percent);
    write = SUCCEEDED(read);
  }
  if (tolerances) {
    _parameter.RemoveTolerances();
    if (!write) return;
    _parameter.SetToleranceMin(minimal, percent);
    _parameter.SetToleranceMax(maximal, percent);
    return;
  }
  _parameter.RemovePrecisions();
  if (!write) return;
  _parameter.SetPrecisionMin(minimal, percent);
  _parameter.SetPrecisionMax(maximal, percent);
}

QORUnicodeString QORPLMParmStoredFields::UnitToWrite(const QORUnicodeString& chosen) const {
  return WritesEntry(StoredField::DisplayUnit) ? chosen : _displayUnit;
}

bool QORPLMParmStoredFields::SpreadsFitUnit(bool tolerances, const QORUnicodeString& chosen,
                                            const QORICkeMagnitude_var& magnitude) const {
  double minimal = 0.0;
  double maximal = 0.0;
  bool percent = false;
  const HRESULT read = tolerances ? _parameter.GetTolerances(minimal, maximal, percent)
                                  : _parameter.GetPrecisions(minimal, maximal, percent);
  if (FAILED(read) || percent || !magnitude) return true;
  const QORUnicodeString from = UnitSymbolOf(_displayUnit, magnitude);
  const QORUnicodeString to = UnitSymbolOf(UnitToWrite(chosen), magnitude);
  if (from == to) return true;
  return FitsOtherUnit(minimal, from, to, magnitude) && FitsOtherUnit(maximal, from, to, magnitude);
}
