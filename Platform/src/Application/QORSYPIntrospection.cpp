// Introspection: event arguments and handlers, the meta-class builder and its meta-class, and the
// adapter through which a styled control announces its properties.
#include "Framework/QORSYP.h"

#include "Application/UiInternals.h"
#include "ObjectModel/QORClassDefinition.h"

// Describes a styled control class by its properties and event handlers, and pushes changed
// property values to the editors bound to them. A builder fills its meta-class through the setters
// and completes it with CreateMetaClass, after which properties and handlers are looked up by
// name. The adapter stands beside a control, shares its lifetime and, when told that a property
// changed, reads the value through the bound getter and sends it on.
QOR_DEFINE_CLASS(QORSYPEventArgs, QORBaseUnknown, QORClassKindImplementation)
QOR_DEFINE_CLASS(QORSYPEventHandler, QORBaseUnknown, QORClassKindImplementation)
QOR_DEFINE_CLASS(QORSYPMetaClassBuilder, QORBaseUnknown, QORClassKindImplementation)
QOR_DEFINE_INTERFACE(QORISYPIntrospectable, QORBaseUnknown)
QOR_DEFINE_CLASS(QORSYPIntrospectableAdapter, QORISYPIntrospectable, QORClassKindImplementation)

QORSYPEventArgs::QORSYPEventArgs(QORBaseUnknown* origin) : _origin(origin) {}
QORSYPEventArgs::~QORSYPEventArgs() = default;

QORSYPEventHandler::QORSYPEventHandler() = default;
QORSYPEventHandler::~QORSYPEventHandler() = default;

// Searches in the order of the records, so the first of two equal names wins. The pointer leads
// into the stored records and is invalid once the properties are set again.
const QORSYPMetaClassBuilderPropertyStruct_QORUnicodeString*
QORSYPMetaClass::FindProperty(const QORUnicodeString& name) const {
  for (const auto& property : _properties) {
    if (property.name == name) return &property;
  }
  return nullptr;
}

const QORSYPMetaClassBuilderEventHandlerStruct* QORSYPMetaClass::FindEventHandler(const QORUnicodeString& name) const {
  for (const auto& handler : _handlers) {
    if (handler.name == name) return &handler;
  }
  return nullptr;
}

QORSYPMetaClassBuilder::QORSYPMetaClassBuilder() = default;
QORSYPMetaClassBuilder::~QORSYPMetaClassBuilder() = default;

// Only the first name is kept; the other two arguments have no effect.
void QORSYPMetaClassBuilder::SetClassName(const QORUnicodeString& className, const QORUnicodeString&,
                                          const QORUnicodeString&) {
  _metaClass._className = className;
}

void QORSYPMetaClassBuilder::SetProperties_QORUnicodeString(
    int count, const QORSYPMetaClassBuilderPropertyStruct_QORUnicodeString* records) {
  // Each call replaces the earlier records, so all properties must come in one call. Null records
  // leave the list empty, and a negative count is taken as 0.
  _metaClass._properties.clear();
  if (!records) return;
  _metaClass._properties.assign(records, records + std::max(count, 0));
}

void QORSYPMetaClassBuilder::SetEventHandlers(int count, const QORSYPMetaClassBuilderEventHandlerStruct* records) {
  _metaClass._handlers.clear();
  if (!records) return;
  _metaClass._handlers.assign(records, records + std::max(count, 0));
}

HRESULT QORSYPMetaClassBuilder::CreateMetaClass(void*, const char* baseClassName) {
  _metaClass._baseClassName = QORUnicodeString(baseClassName ? baseClassName : "");
  // IntrospectionMetaClass refuses a builder that yields no meta-class, and its message puts that
  // down to this call being left out.
  _created = true;
  return S_OK;
}

QORSYPIntrospectableAdapter::QORSYPIntrospectableAdapter(QORBaseUnknown* control) : _control(control) {}
QORSYPIntrospectableAdapter::~QORSYPIntrospectableAdapter() = default;

// The adapter's life is its control's: its references are the control's.
ULONG QORSYPIntrospectableAdapter::AddRef() {
  // Counting goes straight to the control, so the adapter needs a control that is not null and
  // must not outlive it.
  return _control->AddRef();
}
ULONG QORSYPIntrospectableAdapter::Release() {
  return _control->Release();
}

QORBaseUnknown* QORSYPIntrospectableAdapter::GetImpl(int mode) {
  // Mode 1 asks for the adapter itself; any other value gives the control.
  return mode == 1 ? this : _control;
}

HRESULT QORSYPIntrospectableAdapter::QueryInterface(const QORIID& iid, void** out) {
  if (!out) return E_INVALIDARG;
  // Only the introspection interface is answered here, because the control would not return this
  // adapter's own pointer for it. The rest is passed on, and the control then does the counting
  // for what it hands out.
  if (iid == QORISYPIntrospectable::IID()) {
    *out = static_cast<QORISYPIntrospectable*>(this);
    AddRef();
    return S_OK;
  }
  return _control->QueryInterface(iid, out);
}

void QORSYPIntrospectableAdapter::DispatchModifyProperty(const QORUnicodeString& name) {
  QORVidCtl* control = qor::framework::ControlOfAdapter(this);
  QORStyledControlData* style = control ? QORUiModelInternals::Extras(*control).style.get() : nullptr;
  // An adapter without a control, or a control without style data, has no bindings to refresh.
  if (!style) return;
  const auto binding = style->properties.find(name.Utf8());
  // A property that was never bound, or was bound without a getter, has no value to show and is
  // passed over silently.
  if (binding == style->properties.end() || !binding->second.getter) return;
  QORUnicodeString text;
  // The getter is called once and every editor gets the same text, so they cannot differ after one
  // change.
  binding->second.getter(text, _control);
  // An editor's refresh may not change the bindings, but a copy costs nothing here.
  const std::vector<QORVidCtlLineEditor*> editors = binding->second.editors;
  for (QORVidCtlLineEditor* editor : editors)
    editor->SetDisplayText(text);
}
