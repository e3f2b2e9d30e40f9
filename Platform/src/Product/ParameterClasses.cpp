// The identities of the parameter model's interfaces, classes and node meta-classes.
//
// The node meta-classes are known as soon as the platform library is loaded.
#include "Product/ParameterClasses.h"

#include "ObjectModel/QORClassDefinition.h"
#include "Parameters/QORParameterServices.h"
#include "Parameters/QORPublications.h"
#include "Product/ModelObject.h"
#include "Product/ModelParameter.h"
#include "Product/ParameterPort.h"

#include <array>

QOR_DEFINE_INTERFACE(QORIPLMParameter, QORBaseUnknown)
QOR_DEFINE_INTERFACE(QORIPLMParameterPort, QORBaseUnknown)
QOR_DEFINE_INTERFACE(QORICkeParm, QORBaseUnknown)
QOR_DEFINE_INTERFACE(QORIParmSelector, QORBaseUnknown)
QOR_DEFINE_INTERFACE(QORIPLMNavInstance, QORBaseUnknown)
QOR_DEFINE_INTERFACE(QORIInstance, QORBaseUnknown)
QOR_DEFINE_INTERFACE(QORILinkableObject, QORBaseUnknown)
QOR_DEFINE_INTERFACE(QORIParmPublisher, QORBaseUnknown)
QOR_DEFINE_INTERFACE(QORIType, QORBaseUnknown)
QOR_DEFINE_INTERFACE(QORICkeType, QORIType)
QOR_DEFINE_INTERFACE(QORICkeUnit, QORBaseUnknown)
QOR_DEFINE_INTERFACE(QORICkeMagnitude, QORICkeType)
QOR_DEFINE_INTERFACE(QORIParmDictionary, QORBaseUnknown)
QOR_DEFINE_INTERFACE(QORIValue, QORBaseUnknown)
QOR_DEFINE_INTERFACE(QORIList, QORBaseUnknown)
QOR_DEFINE_INTERFACE(QORIVolatileFactory, QORBaseUnknown)
QOR_DEFINE_INTERFACE(PLMIPublication, QORBaseUnknown)
QOR_DEFINE_INTERFACE(PLMIPublications, QORBaseUnknown)
QOR_DEFINE_CLASS(QORPLMParameterUtilities, QORBaseUnknown, QORClassKindImplementation)

namespace qor {

namespace {

struct NodeClass {
  const char* name;
  std::size_t size;
  bool parameter; // an implementation class of parameters (reorderable by the parameter extension)
};

constexpr std::array<NodeClass, 6> kNodeClasses{{
    {kPlmParameterClass, sizeof(ModelParameter), true},
    {kUsageClass, sizeof(ModelParameter), true},
    {kAggregationClass, sizeof(ModelParameter), true},
    {kComputedClass, sizeof(ModelParameter), true},
    {kPortClass, sizeof(ParameterPort), false},
    {kObjectClass, sizeof(ModelObject), false},
}};

/// The meta-class of node class I, created once under the object model's guard.
template <std::size_t I> QORMetaClass* NodeMetaObject() {
  static QORMetaClass* const meta =
      objectmodel::DefineMetaClass(kNodeClasses[I].name, QORClassKindImplementation, QORBaseUnknown::MetaObject(),
                                   QORNullType, kNodeClasses[I].size);
  return meta;
}

template <std::size_t... I> bool KnowNodeClasses(std::index_sequence<I...>) {
  (objectmodel::KnowMetaClass(kNodeClasses[I].name, &NodeMetaObject<I>), ...);
  for (const NodeClass& nodeClass : kNodeClasses) {
    if (nodeClass.parameter) QORDeclareImplementationType(nodeClass.name, kReorderType);
  }
  return true;
}

} // namespace

bool IsParameterClass(std::string_view name) {
  return name == kPlmParameterClass || name == kUsageClass || name == kAggregationClass || name == kComputedClass;
}

bool IsNavigationClass(std::string_view name) {
  return IsParameterClass(name) || name == kPortClass;
}

void DeclareParameterClasses() {
  static const bool declared = KnowNodeClasses(std::make_index_sequence<kNodeClasses.size()>());
  (void)declared;
}

namespace {
// FindMetaObject finds the node classes from the moment the library is loaded, before any module
// registers its extensions for them.
[[maybe_unused]] const bool declaredAtLoad = (DeclareParameterClasses(), true);
} // namespace

} // namespace qor
