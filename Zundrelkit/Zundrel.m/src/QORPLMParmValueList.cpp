// One of the edit panel's two value lists, kept in step across its combo lines, texts, value
// objects and kept numbers.
#include "QORPLMParmValueList.h"

namespace {

void AddComboLine(QORVidCtlSimpleCombo& combo, const QORUnicodeString& text) {
  // Made once: a list of many lines adds them one by one.
  static const QORString noResource("");
  // The third argument is the line index: -1 adds a new line, where ShowAgain passes an existing
  // line's index to overwrite it.
  combo.SetLine(text, nullptr, -1, 0, noResource, noResource, noResource);
}

} // namespace

// Binds the panel's pointer variable itself, not its current value, so every later `if (_combo)`
// sees the combo once the panel has filled it in. The panel's members and the characters of
// `valueName` must outlive this object, which copies none of them.
QORPLMParmValueList::QORPLMParmValueList(QORVidCtlSimpleCombo* const& combo, QORListValQORUnicodeString& texts,
                                         QORBaseUnknown_var& values, const char* valueName)
    : _combo(combo), _texts(texts), _values(values), _valueName(valueName) {}

void QORPLMParmValueList::Append(const QORUnicodeString& text, std::optional<double> number) {
  QORIVolatileFactory_var factory = QORCkeGlobalFunctions::GetVolatileFactory();
  AppendTo(*factory, *QORIList_var(_values), QORUnicodeString(_valueName), text, number);
  // Set here and not in AppendTo, which AppendAll also calls: loaded entries must not count as
  // edits.
  _edited = true;
}

// The value object is made first: a factory that fails does so before any copy has grown.
void QORPLMParmValueList::AppendTo(QORIVolatileFactory& factory, QORIList& values, const QORUnicodeString& valueName,
                                   const QORUnicodeString& text, std::optional<double> number) {
  QORIValue_var value(factory.CreateString(valueName, text));
  if (_combo) AddComboLine(*_combo, text);
  _texts.Append(text);
  values.AddValue(0, value);
  // An entry without a number still takes a slot, 0.0 flagged as not kept, so that index position
  // - 1 stays valid in both vectors.
  _keptNumbers.push_back(number.value_or(0.0));
  _isKept.push_back(number.has_value());
}

void QORPLMParmValueList::Reserve(int count) {
  if (count <= 0) return;
  // Reserving takes a total, not an increment: with 3 entries and `count` 5, room is made for 8.
  const int total = Size() + count;
  if (_combo) _combo->ReserveLines(total);
  _texts.Reserve(total);
  _keptNumbers.reserve(static_cast<std::size_t>(total));
  _isKept.reserve(static_cast<std::size_t>(total));
}

// The index is not checked here; callers must pass one below the number of entries.
std::optional<double> QORPLMParmValueList::KeptAt(std::size_t index) const {
  if (!_isKept[index]) return std::nullopt;
  return _keptNumbers[index];
}

void QORPLMParmValueList::Keep(std::size_t index, double number) {
  _keptNumbers[index] = number;
  _isKept[index] = true;
}

void QORPLMParmValueList::Remove(int position) {
  if (position < 1 || position > Size()) return;
  QORIList_var(_values)->RemoveAt(position);
  _texts.RemovePosition(position);
  if (_combo) _combo->RemoveLine(position - 1);
  _keptNumbers.erase(_keptNumbers.begin() + (position - 1));
  _isKept.erase(_isKept.begin() + (position - 1));
  _edited = true;
}

void QORPLMParmValueList::Clear() {
  // Tested before the texts go, since Size() counts them. Clearing an empty list is no edit, but
  // leaves an earlier edit flagged.
  if (Size() > 0) _edited = true;
  QORIList_var(_values)->RemoveAll();
  _texts.RemoveAll(1);
  if (_combo) _combo->ClearLines();
  _keptNumbers.clear();
  _isKept.clear();
}

int QORPLMParmValueList::Locate(const QORUnicodeString& text) const {
  return _texts.Locate(text, 1);
}

bool QORPLMParmValueList::GetKeptNumber(int position, double& number) const {
  if (position < 1 || position > static_cast<int>(_isKept.size())) return false;
  const std::optional<double> kept = KeptAt(static_cast<std::size_t>(position - 1));
  // `number` is left untouched on every false return.
  if (!kept) return false;
  number = *kept;
  return true;
}

void QORPLMParmValueList::ShowAgain(const std::function<std::optional<double>(const QORUnicodeString&)>& read,
                                    const std::function<QORUnicodeString(double)>& show) {
  if (Size() == 0) return;
  QORIVolatileFactory_var factory = QORCkeGlobalFunctions::GetVolatileFactory();
  const QORUnicodeString valueName(_valueName);
  QORListValQORUnicodeString shown;
  QORIList_var values(_values);
  values->RemoveAll();
  for (int position = 1; position <= _texts.Size(); ++position) {
    QORUnicodeString text = _texts[position];
    const auto index = static_cast<std::size_t>(position - 1);
    std::optional<double> kept = KeptAt(index);
    if (!kept) {
      // Read once only: later calls start from the kept number, so a 1.23456 shown as 1.23 stays
      // 1.23456 and rounding does not build up.
      kept = read(text);
      if (kept) Keep(index, *kept);
    }
    if (kept) text = show(*kept);
    shown.Append(text);
    if (_combo) _combo->SetLine(text, nullptr, position - 1, 0, "", "", "");
    values->AddValue(0, QORIValue_var(factory->CreateString(valueName, text)));
  }
  // Replaced only now, because the loop reads its entries and its bound from `_texts`.
  _texts = shown;
}
