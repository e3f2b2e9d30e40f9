// One of the edit panel's two value lists, kept in step across its combo lines, texts, value
// objects and kept numbers.
#pragma once

#include "CommandFramework.h"
#include "ParameterModel.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

/// A value list of the edit panel as one thing: entry i + 1 of the texts and of the value objects
/// (platform lists count from 1) is line i of the combo (from 0), and the stored number behind it
/// when the load or a unit switch made it. The combo, the texts and the value objects are the
/// panel's members, held by reference; a style without the combo has the other copies all the same.
class QORPLMParmValueList {
public:
  /// `combo` is the panel's pointer, filled once the style's controls are retrieved; `values` is
  /// its handle of the volatile list; `valueName` names each value object.
  QORPLMParmValueList(QORVidCtlSimpleCombo* const& combo, QORListValQORUnicodeString& texts, QORBaseUnknown_var& values,
                      const char* valueName);
  QORPLMParmValueList(const QORPLMParmValueList&) = delete;
  QORPLMParmValueList& operator=(const QORPLMParmValueList&) = delete;

  int Size() const { return _texts.Size(); }
  /// Appends an entry to every copy: `number` is the stored number its text shows, none for an
  /// entry the user typed.
  void Append(const QORUnicodeString& text, std::optional<double> number = std::nullopt);
  /// Appends `entryAt(1)` to `entryAt(count)`, each a text and its number, obtaining the factory
  /// and the list once (a load of 100,000 entries makes no second copy of their texts).
  template <class EntryAt> void AppendAll(int count, EntryAt entryAt);
  /// Removes entry `position` (from 1) from every copy; those after it move up.
  void Remove(int position);
  /// Empties every copy.
  void Clear();
  /// The position (from 1) of the first entry with that text, 0 when there is none.
  int Locate(const QORUnicodeString& text) const;
  /// Whether an entry was appended, removed or cleared since the last ForgetEdits (a load's entries
  /// are no edit; a unit switch shows the same entries again and is none either).
  bool IsEdited() const { return _edited; }
  void ForgetEdits() { _edited = false; }
  /// The stored number behind entry `position`, when the load or a unit switch made its text.
  bool GetKeptNumber(int position, double& number) const;
  /// Shows every entry again, from its kept number or, for a typed entry, from the number `read`
  /// finds in its text (kept from then on); an entry with neither keeps its text.
  void ShowAgain(const std::function<std::optional<double>(const QORUnicodeString&)>& read,
                 const std::function<QORUnicodeString(double)>& show);

private:
  void AppendTo(QORIVolatileFactory& factory, QORIList& values, const QORUnicodeString& valueName,
                const QORUnicodeString& text, std::optional<double> number);

  /// Makes room for `count` more entries in every copy that can take it.
  void Reserve(int count);
  std::optional<double> KeptAt(std::size_t index) const;
  void Keep(std::size_t index, double number);

  QORVidCtlSimpleCombo* const& _combo;
  QORListValQORUnicodeString& _texts;
  QORBaseUnknown_var& _values;
  const char* _valueName;
  /// From 0, one per entry: the kept number, meaningful where `_isKept` says so. Two plain
  /// vectors hold a number in half the room that optional numbers take.
  std::vector<double> _keptNumbers;
  std::vector<bool> _isKept;
  bool _edited = false;
};

template <class EntryAt> void QORPLMParmValueList::AppendAll(int count, EntryAt entryAt) {
  QORIVolatileFactory_var factory = QORCkeGlobalFunctions::GetVolatileFactory();
  QORIList_var values(_values);
  const QORUnicodeString valueName(_valueName);
  Reserve(count);
  for (int position = 1; position <= count; ++position) {
    const auto [text, number] = entryAt(position);
    AppendTo(*factory, *values, valueName, text, number);
  }
}
