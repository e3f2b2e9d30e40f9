// The volatile factory.
#include "Parameters/VolatileFactory.h"

#include "ObjectModel/QORClassDefinition.h"
#include "Parameters/KnowledgeValue.h"

namespace qor {

// Creates named lists and string values on request, each as a new object returned through a base
// handle. One shared factory serves the whole process and is built on the first call of Instance.
QOR_DEFINE_CLASS(VolatileFactory, QORIVolatileFactory, QORClassKindImplementation)

VolatileFactory& VolatileFactory::Instance() {
  // Never released: process-wide services outlive every product and module.
  static VolatileFactory* factory = [] {
    // The static's initializer runs once, even when several threads call first, so just one
    // factory is created and marked permanent before anyone sees it.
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
  return QORBaseUnknown_var(list.get());
}

QORBaseUnknown_var VolatileFactory::CreateString(const QORUnicodeString& name, const QORUnicodeString& text) {
  auto value = QORHandle<KnowledgeValue>::Adopt(
      new KnowledgeValue(name.Utf8(), StoredValue(text.Utf8()), ValueRule{ValueKind::String, nullptr}));
  return QORBaseUnknown_var(value.get());
}

} // namespace qor
