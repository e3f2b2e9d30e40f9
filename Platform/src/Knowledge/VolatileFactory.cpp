// The volatile factory.
#include "Knowledge/VolatileFactory.h"

#include "Knowledge/KnowledgeValue.h"
#include "ObjectModel/QORClassDefinition.h"

#include <algorithm>

namespace qor {

// Creates free-standing lists and string values and reports which lists still exist. CreateList
// gives the caller the list and records a weak reference with a serial number; LiveLists drops the
// dead records and copies the rest into plain texts. CreateString picks a representation by text
// length: a short value stores an index into the shared name table, which NameOf resolves, while a
// long one carries its own name.
QOR_DEFINE_CLASS(VolatileFactory, QORIVolatileFactory, QORClassKindImplementation)

VolatileFactory& VolatileFactory::Instance() {
  // Never released: process-wide services outlive every product and module.
  static VolatileFactory* factory = [] {
    auto* created = new VolatileFactory();
    QORMarkPermanent(created);
    return created;
  }();
  return *factory;
}

VolatileFactory::VolatileFactory() = default;
VolatileFactory::~VolatileFactory() = default;

QORBaseUnknown_var VolatileFactory::CreateList(const QORUnicodeString& name) {
  auto list = QORHandle<KnowledgeList>::Adopt(new KnowledgeList(name.Utf8()));
  // Purging at each creation keeps the records from piling up when nobody calls LiveLists.
  ForgetGoneLists();
  // Serials start at 1 and are not reused after a purge; appending keeps the oldest first.
  _lists.push_back({++_made, QORBaseUnknown_WR(static_cast<QORIList*>(list.get()))});
  return QORBaseUnknown_var(list.get());
}

void VolatileFactory::ForgetGoneLists() {
  std::erase_if(_lists, [](const MadeList& made) { return made.list.IsGone(); });
}

std::vector<VolatileListView> VolatileFactory::LiveLists() {
  ForgetGoneLists();
  std::vector<VolatileListView> views;
  for (const MadeList& made : _lists) {
    QORBaseUnknown_var held = made.list.Get();
    auto* list = dynamic_cast<KnowledgeList*>(held.get());
    // A list may go between the purge and Get; the cast of a null pointer is null, so it is
    // skipped.
    if (!list) continue;
    VolatileListView view{made.serial, list->Name(), {}};
    for (int position = 1; position <= list->Size(); ++position) {
      QORIValue_var item;
      QORUnicodeString text;
      // An item that cannot be fetched still adds an entry, so items[0] stays position 1, items[1]
      // position 2.
      if (SUCCEEDED(list->GetItem(position, item)) && item) item->GetText(text);
      view.items.push_back(text.Utf8());
    }
    views.push_back(std::move(view));
  }
  return views;
}

std::vector<VolatileListView> LiveVolatileLists() {
  return VolatileFactory::Instance().LiveLists();
}

std::uint32_t VolatileFactory::ValueNameIndex(const std::string& name) {
  if (_lastValueNameText && *_lastValueNameText == name) return _lastValueName;
  // When the name is not found, the distance equals the size, which is the index push_back then
  // fills: with two names stored, a third gets 2.
  const auto place =
      static_cast<std::size_t>(std::find(_valueNames.begin(), _valueNames.end(), name) - _valueNames.begin());
  if (place == _valueNames.size()) _valueNames.push_back(name);
  _lastValueName = static_cast<std::uint32_t>(place);
  _lastValueNameText = &_valueNames[place];
  return _lastValueName;
}

const std::string& VolatileFactory::NameOf(const VolatileString& value) const {
  // Indexes stay valid because names are only appended; at() throws for one outside the table.
  return _valueNames.at(value.NameIndex());
}

QORBaseUnknown_var VolatileFactory::CreateString(const QORUnicodeString& name, const QORUnicodeString& text) {
  // The new reference goes to the caller as it is: counts are shared between threads, and every
  // change of one costs.
  if (text.Utf8().size() > VolatileString::kLongestText) {
    // The limit counts UTF-8 bytes, not characters, and a text of exactly kLongestText still takes
    // the compact form below.
    auto value = QORHandle<KnowledgeValue>::Adopt(
        new KnowledgeValue(name.Utf8(), StoredValue(text.Utf8()), ValueRule{ValueKind::String, nullptr}));
    return QORBaseUnknown_var::Adopt(value.detach());
  }
  return QORBaseUnknown_var::Adopt(VolatileString::Make(ValueNameIndex(name.Utf8()), text.Utf8()).detach());
}

} // namespace qor
