// The volatile factory.
#include "Product/VolatileFactory.h"

#include "ObjectModel/QORClassDefinition.h"
#include "Product/KnowledgeValue.h"

namespace qor {

// Makes the lists and strings that belong to no product and hands each to the caller, who keeps it
// alive. The factory remembers the lists through references that can tell when a list is gone, and
// LiveLists uses them to take a text snapshot of those still in use. Strings are not tracked; only
// their names are kept, shared between values.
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
  ForgetGoneLists();
  // The serial comes from a counter that only goes up, so a list keeps its number when entries
  // before it are forgotten.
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
    // Holds the list while its items are read, so it cannot go away half-way.
    QORBaseUnknown_var held = made.list.Get();
    auto* list = dynamic_cast<KnowledgeList*>(held.get());
    if (!list) continue;
    VolatileListView view{made.serial, list->Name(), {}};
    for (int position = 1; position <= list->Size(); ++position) {
      QORIValue_var item;
      QORUnicodeString text;
      if (SUCCEEDED(list->GetItem(position, item)) && item) item->GetText(text);
      // An item that cannot be read still adds an empty text, which keeps each text at its item's
      // position.
      view.items.push_back(text.Utf8());
    }
    views.push_back(std::move(view));
  }
  return views;
}

std::vector<VolatileListView> LiveVolatileLists() {
  return VolatileFactory::Instance().LiveLists();
}

// Stores each distinct name once and tries the last one first, so a run of values with one name
// skips the set. The remembered pointer refers to the set's own element, so names must not be
// erased or moved.
const std::string& VolatileFactory::ValueName(const std::string& name) {
  if (_lastValueName && *_lastValueName == name) return *_lastValueName;
  _lastValueName = &*_valueNames.insert(name).first;
  return *_lastValueName;
}

QORBaseUnknown_var VolatileFactory::CreateString(const QORUnicodeString& name, const QORUnicodeString& text) {
  // The limit counts UTF-8 bytes, not characters: "é" takes two. A text of exactly kLongestText
  // still fits the VolatileString.
  if (text.Utf8().size() > VolatileString::kLongestText) {
    auto value = QORHandle<KnowledgeValue>::Adopt(
        new KnowledgeValue(name.Utf8(), StoredValue(text.Utf8()), ValueRule{ValueKind::String, nullptr}));
    return QORBaseUnknown_var(value.get());
  }
  QORHandle<VolatileString> value = VolatileString::Make(ValueName(name.Utf8()), text.Utf8());
  return QORBaseUnknown_var(value.get());
}

} // namespace qor
