// The introspection meta-classes of styled control classes: made once per class by the builder
// registered as "<class>SYPMetaClassBuilder", and kept for the process.
#include "Platform/ClassDictionary.h"

#include "Framework/QORDiagnostics.h"
#include "ObjectModel/QORClassDefinition.h"

#include <map>
#include <string>

namespace {

/// The builders made so far, by class name; each holds the builder's creation reference.
std::map<std::string, QORHandle<QORSYPMetaClassBuilder>>& Builders() {
  static std::map<std::string, QORHandle<QORSYPMetaClassBuilder>> builders;
  return builders;
}

void DropBuilders() {
  QORObjectModelGuard guard;
  Builders().clear();
}

[[maybe_unused]] const bool g_resetHookAdded = (qor::objectmodel::AddDictionaryResetHook(&DropBuilders), true);

QORHandle<QORSYPMetaClassBuilder> MakeBuilder(const std::string& className) {
  const std::string factoryName = className + "SYPMetaClassBuilder";
  QORBaseUnknown* made = qor::CreateByName(factoryName.c_str());
  if (!made) return {};
  QORBaseUnknown_var owned = QORBaseUnknown_var::Adopt(made);
  auto* builder = QORSysDynamicCast<QORSYPMetaClassBuilder>(QORSYPMetaClassBuilder::MetaObject(), made,
                                                            QORSYPMetaClassBuilder::ClassName());
  if (!builder) {
    CheckFailure__((factoryName + " made no QORSYPMetaClassBuilder").c_str(), "IntrospectionMetaClass", __LINE__);
    return {};
  }
  if (!builder->GetSYPMetaClass()) {
    CheckFailure__((factoryName + " made a builder without calling CreateMetaClass").c_str(), "IntrospectionMetaClass",
                   __LINE__);
    return {};
  }
  QORMarkPermanent(builder);
  return QORHandle<QORSYPMetaClassBuilder>(builder);
}

} // namespace

namespace qor {

const QORSYPMetaClass* IntrospectionMetaClass(const char* className) {
  if (!className || !*className) return nullptr;
  QORObjectModelGuard guard;
  auto& builders = Builders();
  const auto found = builders.find(className);
  if (found != builders.end()) return found->second->GetSYPMetaClass();
  // A class without a builder may get one when a module registers later: nothing is cached then.
  QORHandle<QORSYPMetaClassBuilder> builder = MakeBuilder(className);
  if (!builder) return nullptr;
  const QORSYPMetaClass* metaClass = builder->GetSYPMetaClass();
  builders.emplace(className, std::move(builder));
  return metaClass;
}

} // namespace qor
