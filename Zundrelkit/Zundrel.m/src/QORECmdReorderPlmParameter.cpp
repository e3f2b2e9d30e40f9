// The reorder extension that lets the platform's generic reorder command reorder parameters.
#include "QORECmdReorderPlmParameter.h"

#include "ZundrelEntryPoints.h"

#include <atomic>
#include <new>

namespace {

// Decides what the reorder command may work on and carries out the automatic reorder by title. A
// selected parameter or aggregation is first turned into its owner, whose children are then the
// things to reorder; a filter keeps the children that take part, and the automatic reorder
// computes their new order. The constructor obtains the parameter utilities and reads the
// session's reorder switch once, and the later steps rely on these two values. The functions at
// the end create the extension and attach it to an object.
constexpr const char* kAggregationClass = "PCCMemParameterAggregation";
constexpr const char* kPlmParameterClass = "PCCMemPlmParameter";
constexpr const char* kSource = "Zundrelkit/Zundrel.m/src/QORECmdReorderPlmParameter";
constexpr const char* kTitleAttribute = "Title";

bool IsClass(const char* className, const char* expected) {
  return QORUnicodeString(className).Compare(expected) != 0;
}

/// Records the "too few children" error and answers its result.
HRESULT RaiseReorderError(int line) {
  auto error = QORHandle<QORError>::Adopt(new QORInputError("ErrorNbChildsReorder.Message", "Reorder_PlmParameter"));
  return QORError::GetReturn(2, error.get(), nullptr, kSource, line);
}

} // namespace

// The first load avoids the guard once the class is registered. The second test, made under the
// guard, keeps a thread that waited there from registering the class again. The base meta-class is
// fetched before the guard is taken.
QORMetaClass* QORECmdReorderPlmParameter::MetaObject() {
  static std::atomic<QORMetaClass*> metaClass{nullptr};
  if (QORMetaClass* known = metaClass.load(std::memory_order_acquire)) return known;
  QORMetaClass* base = QORICmdReorder::MetaObject();
  QORObjectModelGuard guard;
  if (!metaClass.load(std::memory_order_relaxed))
    metaClass.store(RetrieveMetaObject(ClassName(), 2, base, "Reorder_PlmParameter", "Zundrelkit",
                                       sizeof(QORECmdReorderPlmParameter)),
                    std::memory_order_release);
  return metaClass.load(std::memory_order_relaxed);
}

QORMetaClass* QORECmdReorderPlmParameter::GetMetaObject() const {
  return MetaObject();
}

const char* QORECmdReorderPlmParameter::IsA() const {
  return MetaObject()->GetClassName();
}

int QORECmdReorderPlmParameter::IsAKindOf(const char* name) const {
  return MetaObject()->IsAKindOf(name);
}

// The utilities arrive with a reference that this object keeps until its destructor. The switch is
// copied here, so a change during the session does not reach an existing object.
QORECmdReorderPlmParameter::QORECmdReorderPlmParameter() {
  QORPLMParameterUtilities* utilities = nullptr;
  QORPLMParameterUtilities::GetPLMParameterUtilities(utilities);
  _utilities = utilities;
  if (_utilities) _parameterReorderActive = _utilities->IsParameterReorderActive();
  // The one automatic reorder offered: by title, which orders by display name.
  _attributeNames.Append(kTitleAttribute);
  // The two lists are parallel: an attribute and its display attribute share a position, so append
  // to both together.
  _displayAttributes.Append(kTitleAttribute);
}

QORECmdReorderPlmParameter::~QORECmdReorderPlmParameter() {
  if (_utilities) _utilities->Release();
  _utilities = nullptr;
}

// A null selection gives E_INVALIDARG; missing utilities or another class give E_FAIL. S_FALSE
// means a suitable object with nothing to reorder, and it passes SUCCEEDED, so callers need to
// compare with S_OK before using the outputs, which are set only then.
HRESULT QORECmdReorderPlmParameter::ValidateSelectedObject(const QORBaseUnknown_var& selected,
                                                           QORBaseUnknown_var& reorderable, CmdReorderableType& type) {
  if (!selected) return E_INVALIDARG;
  if (!_utilities) return E_FAIL;
  const char* className = selected->GetImpl()->IsA();
  if (!IsClass(className, kAggregationClass) && !IsClass(className, kPlmParameterClass)) return E_FAIL;

  QORIInstance_var instance(selected);
  QORBaseUnknown_var owner;
  if (instance) instance->GetOwnerObject(owner);
  QORListValQORBaseUnknown_var siblings;
  // The list holds the children of the owner, so a single entry leaves no order to change: with
  // one child the error is raised and S_FALSE returned, with two the owner is handed back.
  if (owner && SUCCEEDED(_utilities->ListChildParameters(owner, siblings)) && siblings.Size() > 1) {
    reorderable = owner;
    type = ReorderOwnerChildren;
    return S_OK;
  }
  RaiseReorderError(__LINE__);
  return S_FALSE;
}

// Aggregations take part whatever the switch says; PLM parameters only while it is on.
bool QORECmdReorderPlmParameter::TakesPart(const char* className) const {
  if (IsClass(className, kAggregationClass)) return true;
  return _parameterReorderActive && QORUnicodeString(className).Compare(kPlmParameterClass) > 0;
}

// Appends to both lists without emptying them first. Children that are null or do not take part
// are skipped silently, so S_OK can come with nothing added.
HRESULT QORECmdReorderPlmParameter::FilterReorderableChildren(const QORListValQORBaseUnknown_var& children,
                                                              QORListValQORBaseUnknown_var& kept,
                                                              QORListValQORBaseUnknown_var& keptCopy) {
  if (children.Size() == 0) return E_INVALIDARG;
  for (int position = 1; position <= children.Size(); ++position) {
    const QORBaseUnknown_var& child = children[position];
    if (!child || !TakesPart(child->GetImpl()->IsA())) continue;
    kept.Append(child);
    keptCopy.Append(child);
  }
  return S_OK;
}

// An empty text means that the attribute is unknown, which AutomaticReorder turns into a failure.
QORUnicodeString QORECmdReorderPlmParameter::DisplayAttributeOf(const QORUnicodeString& attribute) const {
  for (int position = 1; position <= _attributeNames.Size(); ++position) {
    if (_attributeNames[position].Compare(attribute) == 2) return _displayAttributes[position];
  }
  return QORUnicodeString();
}

// With the switch off, the base adapter does the work. Otherwise "Title" is looked up, gives
// "Title" as display attribute and leads to the ordering by display name, while an attribute
// missing from the list gives E_FAIL.
HRESULT QORECmdReorderPlmParameter::AutomaticReorder(const QORUnicodeString& attribute, const QORUnicodeString& option,
                                                     QORListPtrQORIPLMComponent& list, QORRawCollint& order) {
  if (!_parameterReorderActive) return QORCmdReorderTRVOccAdapter::AutomaticReorder(attribute, option, list, order);
  if (list.Size() == 0) return E_FAIL;
  const QORUnicodeString displayAttribute = DisplayAttributeOf(attribute);
  if (displayAttribute.IsEmpty()) return E_FAIL;
  // An attribute added to the lists needs its own branch here; without one the call answers S_OK
  // and leaves `order` untouched.
  if (displayAttribute.Compare(kTitleAttribute) == 2) QORLPReorderServices::ReorderByDisplayName(list, option, order);
  return S_OK;
}

HRESULT QORECmdReorderPlmParameter::GetSelectionError() {
  return RaiseReorderError(__LINE__);
}

// Gives null when memory runs out.
QORBaseUnknown* CreateReorderExtension() {
  // ToCreateBOA takes over the creation reference.
  return new (std::nothrow) QORECmdReorderPlmParameter();
}

void* CreateBOAQORICmdReorderQORECmdReorderPlmParameter(QORBaseUnknown* object, QORBaseUnknown* secondObject) {
  return ToCreateBOA(object, secondObject, QORECmdReorderPlmParameter::MetaObject(), QORICmdReorder::IID(),
                     &CreateReorderExtension);
}
