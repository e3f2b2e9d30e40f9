// What OK keeps of a parameter as it is stored: the one rule that decides, field by field, whether
// OK writes what the panel holds or what the parameter stores, and the stored fields as OK writes
// them back.
#pragma once

#include "CommandFramework.h"
#include "ParameterModel.h"

#include <array>
#include <cstddef>

/// The fields of a parameter that the edit panel shows (or not) and OK writes. The title, the role
/// and the description are not among them: OK writes them as the panel holds them, and the panel
/// holds them as stored until the user types.
enum class StoredField { Value, Limits, Tolerances, Precisions, AuthorizedValues, MultipleValues, DisplayUnit };
inline constexpr std::size_t StoredFieldCount = 7;

/// By StoredField: whether the user changed the field in the panel since it was loaded (typed in
/// it, ticked one of its boxes, edited its list, chose another line or unit, or did something the
/// panel answers by changing it, as a first authorized value takes the tolerances away). A field
/// the panel does not show, or shows but does not let the user change, is changed only by such an
/// answer.
using ChangedFields = std::array<bool, StoredFieldCount>;

/// The rule of OK: what the user changed is written as the panel holds it; everything else (what
/// the panel does not show, what it shows but the user cannot change, what the user left alone)
/// is kept exactly as the parameter stores it. OK makes the writes of its write lists in their
/// order all the same, with the stored field as their argument, and adds no write for a field that
/// is kept; a write that cannot carry what is stored (taking away, or setting, a value that the
/// panel does not show) is left out. A change that none of those writes carries (the limits of a
/// text, a Boolean's list) gets its own write, so that OK never reports success for an edit it
/// dropped.
///
/// The stored fields are read when OK begins, before anything is written. Tolerances and
/// precisions are read again right before they are written back: a display unit written before
/// them converts them into it, and they are written back as they then are.
class QORPLMParmStoredFields {
public:
  QORPLMParmStoredFields(QORIPLMParameter& parameter, const ChangedFields& changed);

  /// True when OK writes the panel's entry of `field`; false when it keeps the stored field.
  bool WritesEntry(StoredField field) const { return _changed[static_cast<std::size_t>(field)]; }

  /// Whether OK, where its write list takes the value away, does so: not where that would take
  /// away a value the panel does not show (a value mode that holds no single value).
  bool RemovesValue() const { return WritesEntry(StoredField::Value) || !_value; }
  /// The stored value; null without one.
  const QORIValue_var& StoredValue() const { return _value; }

  struct Limits {
    double minimal = 0.0;
    int minimalMode = 0;
    double maximal = 0.0;
    int maximalMode = 0;
  };
  /// SetLimits with the panel's limits `entered` when the user changed them, else the stored ones.
  HRESULT WriteLimits(const Limits& entered) const;

  /// The list a write of `field` (the authorized or the multiple values) hands the parameter: the
  /// panel's `entry` when the user changed it, else a new list of the stored entries, each a text
  /// that the list writers read back as exactly the stored entry (numbers, `numbers`, as their
  /// exact MKS text). An empty list where none is stored.
  QORIList_var ListToWrite(StoredField field, const QORIList_var& entry, bool numbers) const;

  /// The tolerances (`tolerances`) or the precisions. Changed by the user: their Remove writer,
  /// then both bounds when both are set (not 0). Else written back as the parameter holds them
  /// now: their Remove writer, then both bounds as they are (a one-sided or a zero pair
  /// included) when there are any.
  void WriteSpreads(bool tolerances, double minimal, double maximal, bool percent) const;

  /// The display unit symbol OK writes: the one chosen when the user chose another, else the
  /// stored one (empty where the default unit stands).
  QORUnicodeString UnitToWrite(const QORUnicodeString& chosen) const;
  /// Whether the stored absolute tolerances (or precisions) can be held in the unit OK writes,
  /// into which writing it converts them.
  bool SpreadsFitUnit(bool tolerances, const QORUnicodeString& chosen, const QORICkeMagnitude_var& magnitude) const;

private:
  QORIList_var StoredList(StoredField field, bool numbers) const;

  QORIPLMParameter& _parameter;
  ChangedFields _changed;
  QORIValue_var _value;
  Limits _limits;
  QORUnicodeString _displayUnit;
};
