// Value objects and list parameters.
#include "Parameters/KnowledgeValue.h"

#include "ObjectModel/QORClassDefinition.h"
#include "Parameters/NumberText.h"

#include <utility>

namespace qor {

// Implements a single value object and an ordered list of such values. A value holds one stored
// variant and a rule, and its getters either convert the variant or fall back when it has another
// type. Lists count positions from 1, and their methods reject a bad position with E_INVALIDARG
// before touching the items.
QOR_DEFINE_CLASS(KnowledgeValue, QORIValue, QORClassKindImplementation)
QOR_DEFINE_CLASS(KnowledgeList, QORIList, QORClassKindImplementation)

KnowledgeValue::KnowledgeValue(std::string name, StoredValue value, ValueRule rule)
    : _name(std::move(name)), _value(std::move(value)), _rule(rule) {}

KnowledgeValue::~KnowledgeValue() = default;

HRESULT KnowledgeValue::QueryInterface(const QORIID& iid, void** out) {
  if (!out || !(iid == QORIValue::IID())) return QORIValue::QueryInterface(iid, out);
  // The pointer handed out carries its own reference, which the caller must release.
  AddRef();
  *out = static_cast<QORIValue*>(this);
  return S_OK;
}

HRESULT KnowledgeValue::GetText(QORUnicodeString& text) {
  text = QORUnicodeString(ItemText(_value));
  return S_OK;
}

// Numbers are returned as stored, and text is parsed with its unit and converted to MKS. Anything
// else, a boolean included, fails with `value` at 0.
HRESULT KnowledgeValue::GetReal(double& value) {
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
  return E_FAIL;
}

HRESULT KnowledgeValue::GetValueText(QORUnicodeString& text) {
  text = ValueAsText();
  return S_OK;
}

QORUnicodeString KnowledgeValue::ValueAsText() {
  return QORUnicodeString(qor::ValueAsText(_value, _rule));
}

// Differs from GetReal: a boolean gives 1 or 0, while text is not parsed and gives 0, with no sign
// of failure.
double KnowledgeValue::ValueAsReal() {
  if (const double* number = std::get_if<double>(&_value)) return *number;
  if (const bool* flag = std::get_if<bool>(&_value)) return *flag ? 1.0 : 0.0;
  return 0.0;
}

KnowledgeList::KnowledgeList(std::string name) : _name(std::move(name)) {}

KnowledgeList::~KnowledgeList() = default;

HRESULT KnowledgeList::QueryInterface(const QORIID& iid, void** out) {
  if (!out || !(iid == QORIList::IID())) return QORIList::QueryInterface(iid, out);
  AddRef();
  *out = static_cast<QORIList*>(this);
  return S_OK;
}

int KnowledgeList::Size() {
  return static_cast<int>(_items.size());
}

HRESULT KnowledgeList::GetItem(int position, QORIValue_var& item) {
  // Cleared first, so a bad position leaves the caller with null and not an earlier item.
  item = nullptr;
  if (position < 1 || position > Size()) return E_INVALIDARG;
  item = _items[static_cast<std::size_t>(position - 1)];
  return S_OK;
}

// Position 0 appends, and so does Size() + 1. With three items, 0 to 4 are accepted, and 2 puts
// the value before the present second item.
HRESULT KnowledgeList::AddValue(int position, const QORIValue_var& value) {
  if (!value || position < 0 || position > Size() + 1) return E_INVALIDARG;
  if (position == 0) {
    _items.push_back(value);
    return S_OK;
  }
  _items.insert(_items.begin() + (position - 1), value);
  return S_OK;
}

HRESULT KnowledgeList::RemoveAt(int position) {
  if (position < 1 || position > Size()) return E_INVALIDARG;
  // Later items move down by one: after removing position 2 of three, the former third is at 2.
  _items.erase(_items.begin() + (position - 1));
  return S_OK;
}

HRESULT KnowledgeList::RemoveAll() {
  _items.clear();
  return S_OK;
}

QORIList_var MakeValueList(const std::string& name, const std::vector<StoredValue>& values, const ValueRule& rule) {
  auto list = QORHandle<KnowledgeList>::Adopt(new KnowledgeList(name));
  for (const StoredValue& value : values) {
    auto item = QORHandle<KnowledgeValue>::Adopt(new KnowledgeValue(name, value, rule));
    // Position 0 appends, which keeps the order of `values`; each item bears the list's own name.
    list->AddValue(0, QORIValue_var(item.get()));
  }
  return QORIList_var(list.get());
}

} // namespace qor
