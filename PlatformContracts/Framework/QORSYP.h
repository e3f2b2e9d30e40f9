// Introspection: events, event arguments, event handlers and the meta-class builder through which a
// control declares its text properties and its event handlers to the UI layer.
#pragma once

#include "Framework/QORBaseUnknown.h"
#include "Framework/QORDiagnostics.h"

/// An event kind that a widget can raise, named for the style files ("TextEdited", ...).
struct QORSYPEvent {
  const char* name;
  friend bool operator==(const QORSYPEvent& a, const QORSYPEvent& b) { return std::strcmp(a.name, b.name) == 0; }
};

/// The arguments of an event.
class QOR_PLATFORM_API QORSYPEventArgs : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORSYPEventArgs)

  explicit QORSYPEventArgs(QORBaseUnknown* origin);
  /// The control that raised the event (borrowed), or null.
  QORBaseUnknown* GetOrigin() const { return _origin; }

protected:
  ~QORSYPEventArgs() override;

private:
  QORBaseUnknown* _origin;
};

/// `object` as a T when its meta-class is a kind of `metaClass`, else null.
template <class T> T* SYPDynamicCast(QORMetaClass* metaClass, QORBaseUnknown* object) {
  if (!object || !metaClass) return nullptr;
  return QORSysDynamicCast<T>(metaClass, object, metaClass->GetClassName());
}
template <class T> T* SYPEventDynamicCast(QORMetaClass* metaClass, QORBaseUnknown* object) {
  return SYPDynamicCast<T>(metaClass, object);
}

/// Receives an event: the sender and the arguments.
class QOR_PLATFORM_API QORSYPEventHandler : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORSYPEventHandler)

  QORSYPEventHandler();
  virtual void Invoke(QORBaseUnknown* sender, QORBaseUnknown* arguments) = 0;
  /// The meta-class of the arguments this handler takes.
  virtual QORMetaClass* GetArgumentsMetaClass() const { return QORSYPEventArgs::MetaObject(); }
  /// True when the object the handler calls is gone.
  virtual bool IsTargetGone() const { return false; }

protected:
  ~QORSYPEventHandler() override;
};

/// A handler that calls a member function of T through a weak reference: it never keeps its target
/// alive, and an event arriving after the target is gone calls nothing.
template <class T> class QORSYPWRefMethEventHandler : public QORSYPEventHandler {
public:
  using Method = void (T::*)(QORBaseUnknown* sender, QORSYPEventArgs* arguments);

  QORSYPWRefMethEventHandler(Method method, QORMetaClass* targetMetaClass)
      : _method(method), _targetMetaClass(targetMetaClass) {}

  /// Points the weak reference at `target` (an extension is refused: the reference stays empty).
  void SetTarget(QORBaseUnknown* target) { _target = target; }
  const QORBaseUnknown_WR& GetTarget() const { return _target; }

  void Invoke(QORBaseUnknown* sender, QORBaseUnknown* arguments) override {
    QORSYPEventArgs* args = SYPDynamicCast<QORSYPEventArgs>(QORSYPEventArgs::MetaObject(), arguments);
    if (!args) {
      Check_Pointer_Failed__("pArgs", "QORSYPTypedArgEventHandler", __LINE__);
      return;
    }
    if (!_method) {
      Check_TRUE_Failed__("_pMemberFunc != NULL", "QORSYPAbstractMethEventHandler", __LINE__);
      return;
    }
    QORBaseUnknown_var held = _target.Get();
    if (!held) return;
    T* object = SYPEventDynamicCast<T>(_targetMetaClass, held.get());
    if (!object) {
      Check_Pointer_Failed__("pObj", "QORSYPWRefMethEventHandler", __LINE__);
      return;
    }
    (object->*_method)(sender, args);
  }
  bool IsTargetGone() const override { return !_target.Get(); }

private:
  Method _method;
  QORMetaClass* _targetMetaClass;
  QORBaseUnknown_WR _target;
};

/// Makes a handler bound to `object`; the caller owns it. Null when it cannot bind.
using QORSYPEventHandlerCreator = QORSYPEventHandler* (*)(QORBaseUnknown* object);
/// Copies a text property of `object` into `result`.
using QORSYPPropertyGetter_QORUnicodeString = void (*)(QORUnicodeString& result, QORBaseUnknown* object);
/// Sets a text property of `object`.
using QORSYPPropertySetter_QORUnicodeString = void (*)(QORBaseUnknown* object, QORUnicodeString text);

/// A text property record.
struct QORSYPMetaClassBuilderPropertyStruct_QORUnicodeString {
  QORUnicodeString name;
  QORUnicodeString description;
  const char* typeName;
  int flags;
  const char* editorKind;
  int editable;
  QORSYPPropertyGetter_QORUnicodeString getter;
  QORSYPPropertySetter_QORUnicodeString setter;
  int reserved;
};

/// An event-handler record.
struct QORSYPMetaClassBuilderEventHandlerStruct {
  QORUnicodeString name;
  QORMetaClass* argumentsMetaClass;
  QORSYPEventHandlerCreator creator;
};

/// The introspection description of a class, as its builder declared it.
class QOR_PLATFORM_API QORSYPMetaClass {
public:
  const QORUnicodeString& GetClassName() const { return _className; }
  const QORUnicodeString& GetBaseClassName() const { return _baseClassName; }
  int GetPropertyCount() const { return static_cast<int>(_properties.size()); }
  /// Record at `position` (from 1).
  const QORSYPMetaClassBuilderPropertyStruct_QORUnicodeString& GetProperty(int position) const {
    return _properties[static_cast<std::size_t>(position - 1)];
  }
  const QORSYPMetaClassBuilderPropertyStruct_QORUnicodeString* FindProperty(const QORUnicodeString& name) const;
  int GetEventHandlerCount() const { return static_cast<int>(_handlers.size()); }
  const QORSYPMetaClassBuilderEventHandlerStruct& GetEventHandler(int position) const {
    return _handlers[static_cast<std::size_t>(position - 1)];
  }
  const QORSYPMetaClassBuilderEventHandlerStruct* FindEventHandler(const QORUnicodeString& name) const;

private:
  friend class QORSYPMetaClassBuilder;
  QORUnicodeString _className;
  QORUnicodeString _baseClassName;
  std::vector<QORSYPMetaClassBuilderPropertyStruct_QORUnicodeString> _properties;
  std::vector<QORSYPMetaClassBuilderEventHandlerStruct> _handlers;
};

/// Collects a class's introspection description. The platform creates a class's builder through
/// the factory registered as "<class>SYPMetaClassBuilder", once, and keeps the meta-class.
class QOR_PLATFORM_API QORSYPMetaClassBuilder : public virtual QORBaseUnknown {
  QOR_DECLARE_CLASS(QORSYPMetaClassBuilder)

  QORSYPMetaClassBuilder();

  void SetClassName(const QORUnicodeString& className, const QORUnicodeString& first = QORUnicodeString(),
                    const QORUnicodeString& second = QORUnicodeString());
  void SetProperties_QORUnicodeString(int count, const QORSYPMetaClassBuilderPropertyStruct_QORUnicodeString* records);
  /// Copies the records; the caller may dispose of its names afterwards.
  void SetEventHandlers(int count, const QORSYPMetaClassBuilderEventHandlerStruct* records);
  /// Creates the meta-class; `creationFunction` may be null.
  HRESULT CreateMetaClass(void* creationFunction, const char* baseClassName);
  /// The meta-class made by CreateMetaClass, or null before.
  const QORSYPMetaClass* GetSYPMetaClass() const { return _created ? &_metaClass : nullptr; }

protected:
  ~QORSYPMetaClassBuilder() override;

private:
  QORSYPMetaClass _metaClass;
  bool _created = false;
};

/// The introspection interface of a styled control.
class QOR_PLATFORM_API QORISYPIntrospectable : public virtual QORBaseUnknown {
  QOR_DECLARE_IDENTITY(QORISYPIntrospectable)
};
using QORISYPIntrospectable_var = QORHandle<QORISYPIntrospectable>;

/// The platform's implementation of QORISYPIntrospectable for a styled control (reached with
/// GetImpl(1) on the interface). It lives and dies with its control.
class QOR_PLATFORM_API QORSYPIntrospectableAdapter : public QORISYPIntrospectable {
  QOR_DECLARE_CLASS(QORSYPIntrospectableAdapter)

  explicit QORSYPIntrospectableAdapter(QORBaseUnknown* control);
  ULONG AddRef() override;
  ULONG Release() override;
  /// 1: the adapter itself; otherwise the control.
  QORBaseUnknown* GetImpl(int mode = 0) override;
  HRESULT QueryInterface(const QORIID& iid, void** out) override;

  /// Every editor bound to the property `name` reads it again through the property's getter.
  void DispatchModifyProperty(const QORUnicodeString& name);

  ~QORSYPIntrospectableAdapter() override;

private:
  QORBaseUnknown* _control;
};
