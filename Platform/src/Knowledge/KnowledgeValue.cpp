// Value objects and list parameters.
#include "Knowledge/KnowledgeValue.h"

#include "Knowledge/NumberText.h"
#include "ObjectModel/ObjectModelInternals.h"
#include "ObjectModel/QORClassDefinition.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <typeinfo>
#include <utility>

namespace qor {

// Wraps stored values, volatile texts and lists in reference-counted objects that answer the value
// and list interfaces. A list made from stored values keeps them as plain data, and GetItem turns
// one at a time into a KnowledgeValue, reusing the last object when nobody else holds it. The
// first AddValue or RemoveAt converts everything into kept objects through KeepItems, and from
// then on `_items` is the content. At most one of the three stores holds values between calls, and
// the size and access methods rely on that.
QOR_DEFINE_CLASS(KnowledgeValue, QORIValue, QORClassKindImplementation)
QOR_DEFINE_CLASS(VolatileString, QORIValue, QORClassKindImplementation)
QOR_DEFINE_CLASS(KnowledgeList, QORIList, QORClassKindImplementation)

KnowledgeValue::KnowledgeValue(std::string name, StoredValue value, ValueRule rule)
    : _name(std::move(name)), _value(std::move(value)), _rule(rule) {}

KnowledgeValue::~KnowledgeValue() = default;

HRESULT KnowledgeValue::QueryInterface(const QORIID& iid, void** out) {
  // A null `out` and every other interface are left to the base class; only the frequent question
  // is answered here.
  if (!out || !(iid == QORIValue::IID())) return QORIValue::QueryInterface(iid, out);
  // The pointer handed out carries its own reference, which the caller must release.
  AddRef();
  *out = static_cast<QORIValue*>(this);
  return S_OK;
}

HRESULT KnowledgeValue::GetText(QORUnicodeString& text) {
  // A text is handed out with one copy; other values are written out first.
  if (const std::string* stored = std::get_if<std::string>(&_value)) {
    text = QORUnicodeString(std::string_view(*stored));
    return S_OK;
  }
  text = QORUnicodeString(ItemText(_value));
  return S_OK;
}

HRESULT KnowledgeValue::GetReal(double& value) {
  // Set first, so that each failing path leaves 0 in the caller's variable.
  value = 0.0;
  if (const double* number = std::get_if<double>(&_value)) {
    value = *number;
    return S_OK;
  }
  if (const std::string* text = std::get_if<std::string>(&_value)) {
    if (std::optional<NumberWithUnit> number = ParseNumberWithUnit(*text)) {
      value = number->MKS();
      return S_OK;
    }
  }
  // Reached by Booleans and by texts that hold no number. A stored true therefore fails here,
  // although ValueAsReal gives 1.0 for it.
  return E_FAIL;
}

HRESULT KnowledgeValue::GetValueText(QORUnicodeString& text) {
  text = ValueAsText();
  return S_OK;
}

QORUnicodeString KnowledgeValue::ValueAsText() {
  // The qualified name reaches the free function, which the member of the same name would
  // otherwise hide. Unlike GetText, it also applies the value's rule.
  return QORUnicodeString(qor::ValueAsText(_value, _rule));
}

double KnowledgeValue::ValueAsReal() {
  if (const double* number = std::get_if<double>(&_value)) return *number;
  if (const bool* flag = std::get_if<bool>(&_value)) return *flag ? 1.0 : 0.0;
  // Texts are not parsed here, so one that GetReal can read as a number still gives 0.
  return 0.0;
}

QORHandle<VolatileString> VolatileString::Make(std::uint32_t nameIndex, std::string_view text) {
  return QORHandle<VolatileString>::Adopt(new (TextBytes{text.size()}) VolatileString(nameIndex, text));
}

void* VolatileString::operator new(std::size_t size, TextBytes text) {
  // `size` covers the object alone. A text of 5 bytes adds exactly 5, with no room for a
  // terminating zero, so readers must go by `_size`.
  return ::operator new(size + text.count);
}

void VolatileString::operator delete(void* memory, TextBytes) noexcept {
  ::operator delete(memory);
}

// Frees by address alone: the block is longer than the class by its text, so a size taken from the
// class would be wrong.
void VolatileString::operator delete(void* memory) noexcept {
  ::operator delete(memory);
}

VolatileString::VolatileString(std::uint32_t nameIndex, std::string_view text)
    : _nameIndex(nameIndex), _size(static_cast<std::uint32_t>(text.size())) {
  // The text starts right behind the object, at the offset that Characters() reads from. An empty
  // view may have a null pointer, which memcpy must not get. The length is kept in 32 bits, so
  // callers must stay within kLongestText.
  if (!text.empty()) std::memcpy(reinterpret_cast<char*>(this) + sizeof(VolatileString), text.data(), text.size());
}

VolatileString::~VolatileString() = default;

HRESULT VolatileString::QueryInterface(const QORIID& iid, void** out) {
  if (!out || !(iid == QORIValue::IID())) return QORIValue::QueryInterface(iid, out);
  AddRef();
  *out = static_cast<QORIValue*>(this);
  return S_OK;
}

HRESULT VolatileString::GetText(QORUnicodeString& text) {
  text = QORUnicodeString(Text());
  return S_OK;
}

HRESULT VolatileString::GetReal(double& value) {
  value = 0.0;
  std::optional<NumberWithUnit> number = ParseNumberWithUnit(Text());
  if (!number) return E_FAIL;
  value = number->MKS();
  return S_OK;
}

HRESULT VolatileString::GetValueText(QORUnicodeString& text) {
  return GetText(text);
}

QORUnicodeString VolatileString::ValueAsText() {
  return QORUnicodeString(Text());
}

double VolatileString::ValueAsReal() {
  return 0.0;
}

KnowledgeList::KnowledgeList(std::string name) : _name(std::move(name)) {}

KnowledgeList::KnowledgeList(std::string name, const std::vector<StoredValue>& values, ValueRule rule)
    : _name(std::move(name)), _rule(rule) {
  // True for an empty list as well: both stores then stay empty, and the list behaves as one with
  // no items.
  const bool numbers = std::all_of(values.begin(), values.end(),
                                   [](const StoredValue& value) { return std::holds_alternative<double>(value); });
  // One value that is no number sends the whole list to `_stored`: {1.0, 2.0} is kept as plain
  // doubles, {1.0, "a"} as full values.
  if (!numbers) {
    _stored = values;
    return;
  }
  _storedNumbers.reserve(values.size());
  for (const StoredValue& value : values)
    _storedNumbers.push_back(std::get<double>(value));
}

KnowledgeList::~KnowledgeList() = default;

HRESULT KnowledgeList::QueryInterface(const QORIID& iid, void** out) {
  if (!out || !(iid == QORIList::IID())) return QORIList::QueryInterface(iid, out);
  AddRef();
  *out = static_cast<QORIList*>(this);
  return S_OK;
}

int KnowledgeList::Size() {
  return static_cast<int>(HoldsStored() ? StoredCount() : _items.size());
}

HRESULT KnowledgeList::GetItem(int position, QORIValue_var& item) {
  KnowledgeValue* last = _lastMade.get();
  // A caller that reads item after item into one handle hands the last item back: it is refilled
  // in place, without a change of its count, when nobody else holds it.
  const bool handedBack = last && item.get() == static_cast<QORIValue*>(last);
  // Whatever else the handle held is released before anything is counted or returned.
  if (!handedBack) item = nullptr;
  if (position < 1 || position > Size()) {
    item = nullptr;
    return E_INVALIDARG;
  }
  const auto index = static_cast<std::size_t>(position - 1);
  if (!HoldsStored()) {
    item = _items[index];
    return S_OK;
  }
  // The list's own handle counts as one holder, and the caller's handle as a second when it
  // brought the object back.
  const ULONG holders = handedBack ? 2 : 1;
  // Any further holder would see its value change under it, so the object is refilled only when
  // the count is exact and no extras hang on it.
  if (last && QORObjectModelInternals::References(*last) == holders && !QORObjectModelInternals::ExtrasIfAny(*last)) {
    // In a list of numbers the object already holds a double, which can be overwritten without
    // building a StoredValue.
    double* number = _stored.empty() ? std::get_if<double>(&last->_value) : nullptr;
    if (number) {
      *number = _storedNumbers[index];
    } else {
      last->_value = StoredAt(index);
    }
    if (!handedBack) item = QORIValue_var(last);
    return S_OK;
  }
  // The old object is still in use elsewhere or does not exist. Other holders keep it with its
  // value, while the list goes on with a new one.
  item = nullptr;
  _lastMade = QORHandle<KnowledgeValue>::Adopt(new KnowledgeValue(_name, StoredAt(index), _rule));
  item = QORIValue_var(_lastMade.get());
  return S_OK;
}

bool KnowledgeList::AppendTexts(std::vector<std::string>& texts) const {
  const std::size_t count = HoldsStored() ? StoredCount() : _items.size();
  texts.reserve(texts.size() + count);
  if (HoldsStored()) {
    for (std::size_t index = 0; index < count; ++index)
      texts.push_back(ItemText(StoredAt(index)));
    return true;
  }
  bool complete = true;
  // Items are never null: AddValue refuses null, and KeepItems makes an object for each value.
  for (const QORIValue_var& item : _items) {
    // Both classes are final: their type alone tells that GetText would answer as read here.
    QORIValue* value = item.get();
    if (typeid(*value) == typeid(VolatileString)) {
      texts.emplace_back(static_cast<const VolatileString*>(value)->Text());
    } else if (typeid(*value) == typeid(KnowledgeValue)) {
      texts.push_back(ItemText(static_cast<const KnowledgeValue*>(value)->Value()));
    } else {
      QORUnicodeString text;
      // A failure does not end the loop, so the appended texts still match the items by position.
      if (FAILED(value->GetText(text))) complete = false;
      texts.push_back(text.Utf8());
    }
  }
  return complete;
}

void KnowledgeList::KeepItems() {
  // Later reads come from `_items`. A caller that still holds this object keeps it as a separate
  // snapshot.
  _lastMade = nullptr;
  const std::size_t count = StoredCount();
  _items.reserve(count);
  for (std::size_t index = 0; index < count; ++index) {
    auto made = QORHandle<KnowledgeValue>::Adopt(new KnowledgeValue(_name, StoredAt(index), _rule));
    _items.push_back(QORIValue_var(made.get()));
  }
  // Cleared only after the loop, because StoredAt reads from these stores. Emptying them is also
  // what makes HoldsStored false.
  _stored.clear();
  _storedNumbers.clear();
}

HRESULT KnowledgeList::AddValue(int position, const QORIValue_var& value) {
  // Position 0 appends. With 3 items, 1 to 4 insert before that place, 4 being the end again, and
  // 5 is refused.
  if (!value || position < 0 || position > Size() + 1) return E_INVALIDARG;
  // Comes after the checks, so a refused call leaves the compact form as it was.
  if (HoldsStored()) KeepItems();
  if (position == 0) {
    _items.push_back(value);
    return S_OK;
  }
  _items.insert(_items.begin() + (position - 1), value);
  return S_OK;
}

HRESULT KnowledgeList::RemoveAt(int position) {
  if (position < 1 || position > Size()) return E_INVALIDARG;
  if (HoldsStored()) KeepItems();
  // Positions count from 1: position 2 erases index 1, and later items move down by one.
  _items.erase(_items.begin() + (position - 1));
  return S_OK;
}

HRESULT KnowledgeList::RemoveAll() {
  // Nothing needs converting first, since all three stores are emptied whichever one was in use.
  _lastMade = nullptr;
  _items.clear();
  _stored.clear();
  _storedNumbers.clear();
  return S_OK;
}

QORIList_var MakeValueList(const std::string& name, const std::vector<StoredValue>& values, const ValueRule& rule) {
  auto list = QORHandle<KnowledgeList>::Adopt(new KnowledgeList(name, values, rule));
  // The returned handle takes its own reference before `list` gives up the first one, so the
  // caller ends up as the sole owner.
  return QORIList_var(list.get());
}

} // namespace qor
