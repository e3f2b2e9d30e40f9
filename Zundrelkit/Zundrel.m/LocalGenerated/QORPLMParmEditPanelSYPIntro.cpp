// Generated-style glue of the edit panel's introspection, written from the panel's property and
// handler table: the meta-class builder, the static property accessors and the handler creators.
#include "QORPLMParmEditPanelSYPIntro.h"

#include "QORPLMParmEditPanel.h"

#include <array>
#include <new>

namespace {

// Exposes the edit panel to the platform's introspection as a table of text properties and a table
// of event handlers. The function at the end of the file loads both tables into a builder and has
// it create the meta-class. Each table record pairs a name with instances of the templates below,
// which take a panel member as template argument. A call therefore arrives with a plain
// QORBaseUnknown, is cast to the panel and is forwarded to that member. When the cast gives null,
// the failure is reported and the panel is not touched.
constexpr const char* IntroSource = "Zundrelkit/Zundrel.m/LocalGenerated/win_b64/QORPLMParmEditPanelSYPIntro";

using Panel = QORPLMParmEditPanel;
using PanelGetter = const QORUnicodeString& (Panel::*)() const;
using PanelSetter = void (Panel::*)(const QORUnicodeString&);
using PanelHandler = void (Panel::*)(QORBaseUnknown*, QORSYPEventArgs*);

// Single cast used by the accessors and handler creators. They test the result for null before
// using it, because introspection hands over an untyped object.
Panel* AsPanel(QORBaseUnknown* object) {
  return QORSysDynamicCast<Panel>(Panel::MetaObject(), object, "QORPLMParmEditPanel");
}

// The getter is a template argument and not a run-time one, so each property gets its own plain
// function whose address fits the record. When the object is no panel, `result` keeps the text it
// came with, so a caller cannot take an unchanged text as proof of a successful read.
template <PanelGetter Getter> void GetProperty(QORUnicodeString& result, QORBaseUnknown* object) {
  Panel* panel = AsPanel(object);
  if (!panel) {
    Check_Pointer_Failed__("pObj", IntroSource, __LINE__);
    return;
  }
  result = (panel->*Getter)();
}

// The text comes by value because the record's setter slot has that signature, while the panel's
// own setter takes a const reference. Changing one of the two signatures means changing the
// matching alias or record type as well.
template <PanelSetter Setter> void SetProperty(QORBaseUnknown* object, QORUnicodeString text) {
  Panel* panel = AsPanel(object);
  if (!panel) {
    Check_Pointer_Failed__("pObj", IntroSource, __LINE__);
    return;
  }
  (panel->*Setter)(text);
}

// Null and wrong-type objects both give a null handler, but the reported name tells them apart:
// "i_pObj" for a null argument, "pObj" for an object that is no panel. Both tests come before the
// allocation, so these exits have nothing to release.
template <PanelHandler Method> QORSYPEventHandler* CreateHandler(QORBaseUnknown* i_pObj) {
  if (!i_pObj) {
    Check_Pointer_Failed__("i_pObj", IntroSource, __LINE__);
    return nullptr;
  }
  Panel* pObj = AsPanel(i_pObj);
  if (!pObj) {
    Check_Pointer_Failed__("pObj", IntroSource, __LINE__);
    return nullptr;
  }
  // The caller owns the new handler through its creation reference.
  auto* handler = new QORSYPWRefMethEventHandler<Panel>(Method, Panel::MetaObject());
  // The weak reference may only point at the implementation object itself, which is the case when
  // GetImpl(0) returns the same pointer. Otherwise the check is reported and the handler is still
  // returned, without a target, so a non-null result does not prove that the handler is bound to
  // the panel.
  if (pObj->GetImpl(0) == pObj) {
    handler->SetTarget(pObj);
  } else {
    Check_TRUE_Failed__("i_pObj->GetImpl() == i_pObj", "QORSYPWRefMethEventHandler", __LINE__,
                        "i_pObj may be an extension; referencing an extension with a weak-ref is not possible.");
  }
  return handler;
}

// Builds one property record. Only the name and the two accessors vary; the type, the editor kind
// and the remaining fields are the same for each text property of the panel.
template <PanelGetter Getter, PanelSetter Setter>
QORSYPMetaClassBuilderPropertyStruct_QORUnicodeString Property(const char* name) {
  return {name, "", "QORUnicodeString", 0, "LineEditor", 1, &GetProperty<Getter>, &SetProperty<Setter>, 0};
}

// Builds one handler record. It stores the address of the CreateHandler instance for this method,
// so a handler object is made only when that creator is called, not while the table is filled.
template <PanelHandler Method> QORSYPMetaClassBuilderEventHandlerStruct Handler(const char* name) {
  return {name, QORSYPEventArgs::MetaObject(), &CreateHandler<Method>};
}

// The array size comes from PropertyCount, so a new property needs both an entry here and a higher
// count. One entry too many does not compile, but a count above the number of entries compiles and
// leaves blank records at the end, which the builder would receive too. The quoted name is not
// checked against the member pointers beside it, so keep the two in step by hand.
std::array<QORSYPMetaClassBuilderPropertyStruct_QORUnicodeString, QORPLMParmEditPanelSYPIntro::PropertyCount>
PropertyRecords() {
  return {
      Property<&Panel::GetPlmParamTitleEditor, &Panel::SetPlmParamTitleEditor>("PlmParamTitleEditor"),
      Property<&Panel::GetPlmParamRoleEditor, &Panel::SetPlmParamRoleEditor>("PlmParamRoleEditor"),
      Property<&Panel::GetPlmParamNameEditor, &Panel::SetPlmParamNameEditor>("PlmParamNameEditor"),
      Property<&Panel::GetPlmParamDescriptionEditor, &Panel::SetPlmParamDescriptionEditor>("PlmParamDescriptionEditor"),
      Property<&Panel::GetPlmParamValueEditor, &Panel::SetPlmParamValueEditor>("PlmParamValueEditor"),
      Property<&Panel::GetPlmParamMinimalValueEditor, &Panel::SetPlmParamMinimalValueEditor>(
          "PlmParamMinimalValueEditor"),
      Property<&Panel::GetPlmParamMaximalValueEditor, &Panel::SetPlmParamMaximalValueEditor>(
          "PlmParamMaximalValueEditor"),
      Property<&Panel::GetPlmParamMultiValueEditor, &Panel::SetPlmParamMultiValueEditor>("PlmParamMultiValueEditor"),
      Property<&Panel::GetPlmParamAuthValueEditor, &Panel::SetPlmParamAuthValueEditor>("PlmParamAuthValueEditor"),
      Property<&Panel::GetPlmParamToleranceMinEditor, &Panel::SetPlmParamToleranceMinEditor>(
          "PlmParamToleranceMinEditor"),
      Property<&Panel::GetPlmParamToleranceMaxEditor, &Panel::SetPlmParamToleranceMaxEditor>(
          "PlmParamToleranceMaxEditor"),
      Property<&Panel::GetPlmParamPrecisionMinEditor, &Panel::SetPlmParamPrecisionMinEditor>(
          "PlmParamPrecisionMinEditor"),
      Property<&Panel::GetPlmParamPrecisionMaxEditor, &Panel::SetPlmParamPrecisionMaxEditor>(
          "PlmParamPrecisionMaxEditor"),
  };
}

// EventHandlerCount follows the same rule: adding or removing a handler means changing the count
// with the list. The quoted names are what the introspection sees, so renaming a panel method
// leaves the published name as it was until the string is changed too.
std::array<QORSYPMetaClassBuilderEventHandlerStruct, QORPLMParmEditPanelSYPIntro::EventHandlerCount>
EventHandlerRecords() {
  return {
      Handler<&Panel::OnValueChkBoxCB>("OnValueChkBoxCB"),
      Handler<&Panel::OnMinimalValueChkBoxCB>("OnMinimalValueChkBoxCB"),
      Handler<&Panel::OnMaximalValueChkBoxCB>("OnMaximalValueChkBoxCB"),
      Handler<&Panel::OnMinimalIncludedChkBoxCB>("OnMinimalIncludedChkBoxCB"),
      Handler<&Panel::OnMaximalIncludedChkBoxCB>("OnMaximalIncludedChkBoxCB"),
      Handler<&Panel::OnPlmParamToleranceMinPercentChkBoxCB>("OnPlmParamToleranceMinPercentChkBoxCB"),
      Handler<&Panel::OnPlmParamToleranceMaxPercentChkBoxCB>("OnPlmParamToleranceMaxPercentChkBoxCB"),
      Handler<&Panel::OnPlmParamPrecisionMinPercentChkBoxCB>("OnPlmParamPrecisionMinPercentChkBoxCB"),
      Handler<&Panel::OnPlmParamPrecisionMaxPercentChkBoxCB>("OnPlmParamPrecisionMaxPercentChkBoxCB"),
      Handler<&Panel::OnAddMultiValueClickCB>("OnAddMultiValueClickCB"),
      Handler<&Panel::OnDeleteMultiValueClickCB>("OnDeleteMultiValueClickCB"),
      Handler<&Panel::OnDeleteAllMultiValueClickCB>("OnDeleteAllMultiValueClickCB"),
      Handler<&Panel::OnAuthValueChkBoxCB>("OnAuthValueChkBoxCB"),
      Handler<&Panel::OnAddAuthValueClickCB>("OnAddAuthValueClickCB"),
      Handler<&Panel::OnDeleteAuthValueClickCB>("OnDeleteAuthValueClickCB"),
      Handler<&Panel::OnDeleteAllAuthValueClickCB>("OnDeleteAllAuthValueClickCB"),
      Handler<&Panel::OnPlmParamTitleEditCB>("OnPlmParamTitleEditCB"),
      Handler<&Panel::OnPlmParamRoleEditCB>("OnPlmParamRoleEditCB"),
      Handler<&Panel::OnPlmParamRoleEditFinishCB>("OnPlmParamRoleEditFinishCB"),
      Handler<&Panel::OnPlmParamDescriptionEditCB>("OnPlmParamDescriptionEditCB"),
      Handler<&Panel::OnPlmParamValueEditCB>("OnPlmParamValueEditCB"),
      Handler<&Panel::OnPlmParamMinimalValueEditCB>("OnPlmParamMinimalValueEditCB"),
      Handler<&Panel::OnPlmParamMaximalValueEditCB>("OnPlmParamMaximalValueEditCB"),
      Handler<&Panel::OnPlmParamMultiValueEditCB>("OnPlmParamMultiValueEditCB"),
      Handler<&Panel::OnPlmParamAuthValueEditCB>("OnPlmParamAuthValueEditCB"),
      Handler<&Panel::OnPlmParamToleranceMinEditCB>("OnPlmParamToleranceMinEditCB"),
      Handler<&Panel::OnPlmParamToleranceMaxEditCB>("OnPlmParamToleranceMaxEditCB"),
      Handler<&Panel::OnPlmParamPrecisionMinEditCB>("OnPlmParamPrecisionMinEditCB"),
      Handler<&Panel::OnPlmParamPrecisionMaxEditCB>("OnPlmParamPrecisionMaxEditCB"),
      Handler<&Panel::OnPlmParamAuthComboChangeCB>("OnPlmParamAuthComboChangeCB"),
      Handler<&Panel::OnPlmParamValueEditFinishCB>("OnPlmParamValueEditFinishCB"),
      Handler<&Panel::OnPlmParamMinimalValueEditFinishCB>("OnPlmParamMinimalValueEditFinishCB"),
      Handler<&Panel::OnPlmParamMaximalValueEditFinishCB>("OnPlmParamMaximalValueEditFinishCB"),
      Handler<&Panel::OnPlmParamToleranceMinEditFinishCB>("OnPlmParamToleranceMinEditFinishCB"),
      Handler<&Panel::OnPlmParamToleranceMaxEditFinishCB>("OnPlmParamToleranceMaxEditFinishCB"),
      Handler<&Panel::OnPlmParamPrecisionMinEditFinishCB>("OnPlmParamPrecisionMinEditFinishCB"),
      Handler<&Panel::OnPlmParamPrecisionMaxEditFinishCB>("OnPlmParamPrecisionMaxEditFinishCB"),
      Handler<&Panel::OnDisplayUnitComboChangeCB>("OnDisplayUnitComboChangeCB"),
  };
}

} // namespace

QORBaseUnknown* fctCreateQORPLMParmEditPanelSYPMetaClassBuilder() {
  // The caller owns the new builder through its creation reference.
  auto* builder = new (std::nothrow) QORSYPMetaClassBuilder();
  // The nothrow allocation turns a lack of memory into a null result instead of an exception, so
  // callers have to test for it.
  if (!builder) return nullptr;
  builder->SetClassName("QORPLMParmEditPanel", "", "");
  const auto properties = PropertyRecords();
  // The size passed is that of the array, so it cannot drift from the data. The local array lives
  // until the function returns, which keeps the pointer valid through CreateMetaClass.
  builder->SetProperties_QORUnicodeString(static_cast<int>(properties.size()), properties.data());
  const auto handlers = EventHandlerRecords();
  builder->SetEventHandlers(static_cast<int>(handlers.size()), handlers.data());
  // Comes last, when the class name and both tables are already in the builder.
  builder->CreateMetaClass(nullptr, "QORVidCtl");
  return builder;
}
