// The hello module's greeting panel, with its introspection: the text property "Name" and the
// handler "OnNameEditCB" that its style binds.
#include "HelloGreetingCtl.h"

#include <new>

namespace {

constexpr const char* kStyle = "HelloGreetingCtl.QORSYPStyle";
constexpr const char* kCatalog = "HelloGreetCmd";
constexpr const char* kNameProperty = "Name";

HelloGreetingCtl* AsGreetingCtl(QORBaseUnknown* object) {
  return QORSysDynamicCast<HelloGreetingCtl>(HelloGreetingCtl::MetaObject(), object, HelloGreetingCtl::ClassName());
}

// The property's accessors, through which a bound editor reads and writes the name.
void GetNameProperty(QORUnicodeString& result, QORBaseUnknown* object) {
  if (HelloGreetingCtl* panel = AsGreetingCtl(object)) result = panel->GetName();
}

void SetNameProperty(QORBaseUnknown* object, QORUnicodeString text) {
  if (HelloGreetingCtl* panel = AsGreetingCtl(object)) panel->SetName(text);
}

/// A handler that delivers an event to OnNameEditCB of `object` through a weak reference, so that
/// an event arriving after the panel is gone calls nothing. The caller owns it.
QORSYPEventHandler* CreateNameEditHandler(QORBaseUnknown* object) {
  HelloGreetingCtl* panel = AsGreetingCtl(object);
  if (!panel) return nullptr;
  auto* handler =
      new QORSYPWRefMethEventHandler<HelloGreetingCtl>(&HelloGreetingCtl::OnNameEditCB, HelloGreetingCtl::MetaObject());
  handler->SetTarget(panel);
  return handler;
}

} // namespace

QORMetaClass* HelloGreetingCtl::MetaObject() {
  // Kind 1: a class of the module's own, with no extended type.
  static QORMetaClass* const metaClass =
      RetrieveMetaObject(ClassName(), 1, QORVidCtl::MetaObject(), "QORNULL", "HelloModule", sizeof(HelloGreetingCtl));
  return metaClass;
}

QORMetaClass* HelloGreetingCtl::GetMetaObject() const {
  return MetaObject();
}

const char* HelloGreetingCtl::IsA() const {
  return MetaObject()->GetClassName();
}

int HelloGreetingCtl::IsAKindOf(const char* name) const {
  return MetaObject()->IsAKindOf(name);
}

HelloGreetingCtl::HelloGreetingCtl(const QORUnicodeString& name) {
  // The style builds the controls and binds them through the introspection meta-class that the
  // builder registered under "HelloGreetingCtlSYPMetaClassBuilder" describes.
  SetCustomStyle(kStyle, "Default", "");
  _greetingLabel = QORSysDynamicCast<QORVidGPLabel>(
      QORVidGPLabel::MetaObject(), RetrieveSypNamedObject("GreetingLabel"), QORVidGPLabel::ClassName());
  SetName(name);
  ShowGreeting();
}

HelloGreetingCtl::~HelloGreetingCtl() {
  _greetingLabel = nullptr;
}

const char* HelloGreetingCtl::GetResourceFilename(int level) const {
  if (level <= 0) return ClassName();
  return QORVidCtl::GetResourceFilename(level - 1);
}

void HelloGreetingCtl::SetName(const QORUnicodeString& name) {
  if (name.Compare(_name) == 2) return;
  _name = name;
  QORISYPIntrospectable_var introspectable(static_cast<QORBaseUnknown*>(this));
  if (introspectable) {
    auto* adapter = QORSysDynamicCast<QORSYPIntrospectableAdapter>(QORSYPIntrospectableAdapter::MetaObject(),
                                                                   introspectable->GetImpl(1),
                                                                   QORSYPIntrospectableAdapter::ClassName());
    if (adapter) adapter->DispatchModifyProperty(kNameProperty);
  }
  ShowGreeting();
}

QORUnicodeString HelloGreetingCtl::Greeting() const {
  if (_name.IsEmpty()) return QORUnicodeString();
  return QORMsgCatalog::BuildMessage(kCatalog, "Greeting", &_name, 1);
}

void HelloGreetingCtl::OnNameEditCB(QORBaseUnknown* /*sender*/, QORSYPEventArgs* args) {
  if (!args) return;
  auto* editor = QORSysDynamicCast<QORVidCtlLineEditor>(QORVidCtlLineEditor::MetaObject(), args->GetOrigin(),
                                                        QORVidCtlLineEditor::ClassName());
  if (!editor) return;
  SetName(editor->GetDisplayText());
}

void HelloGreetingCtl::ShowGreeting() {
  if (_greetingLabel) _greetingLabel->SetText(Greeting());
}

QORBaseUnknown* HelloGreetingCtl::CreateMetaClassBuilder() {
  auto* builder = new (std::nothrow) QORSYPMetaClassBuilder();
  if (!builder) return nullptr;
  builder->SetClassName(ClassName());

  const QORSYPMetaClassBuilderPropertyStruct_QORUnicodeString properties[] = {
      {kNameProperty, QORUnicodeString(), "QORUnicodeString", 0, "LineEditor", 1, &GetNameProperty, &SetNameProperty,
       0},
  };
  builder->SetProperties_QORUnicodeString(1, properties);

  const QORSYPMetaClassBuilderEventHandlerStruct handlers[] = {
      {"OnNameEditCB", QORSYPEventArgs::MetaObject(), &CreateNameEditHandler},
  };
  builder->SetEventHandlers(1, handlers);

  builder->CreateMetaClass(nullptr, "QORVidCtl");
  return builder;
}
