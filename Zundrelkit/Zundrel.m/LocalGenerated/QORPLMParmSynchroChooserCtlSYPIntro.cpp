// Generated-style introspection glue of the name chooser, from the chooser's property and handler table.
#include "QORPLMParmSynchroChooserCtlSYPIntro.h"

#include "QORPLMParmSynchroChooserCtl.h"
#include "ZundrelEntryPoints.h"

#include <new>

namespace {

// Makes the name chooser known to the platform's introspection with one text property,
// ParameterEditor, and one event handler, OnParamNameEditCB. The function at the end puts both
// records into a builder and creates the meta-class. Later calls through these records receive a
// plain object, cast it to the chooser and forward to it, or report a failed check when the cast
// gives null.
constexpr const char* kSource = "Zundrelkit/Zundrel.m/LocalGenerated/QORPLMParmSynchroChooserCtlSYPIntro";

QORPLMParmSynchroChooserCtl* AsChooser(QORBaseUnknown* object) {
  return QORSysDynamicCast<QORPLMParmSynchroChooserCtl>(QORPLMParmSynchroChooserCtl::MetaObject(), object,
                                                        QORPLMParmSynchroChooserCtl::ClassName());
}

// For an object that is no chooser, `result` is left as the caller passed it.
void GetParameterEditor(QORUnicodeString& result, QORBaseUnknown* object) {
  QORPLMParmSynchroChooserCtl* chooser = AsChooser(object);
  if (!chooser) {
    Check_Pointer_Failed__("pObj", kSource, __LINE__);
    return;
  }
  result = chooser->GetParameterEditor();
}

void SetParameterEditor(QORBaseUnknown* object, QORUnicodeString text) {
  QORPLMParmSynchroChooserCtl* chooser = AsChooser(object);
  if (!chooser) {
    Check_Pointer_Failed__("pObj", kSource, __LINE__);
    return;
  }
  chooser->SetParameterEditor(text);
}

} // namespace

// The reported name separates the two null results: "i_pObj" for a null argument, "pObj" for an
// object of another class.
QORSYPEventHandler* QORPLMParmSynchroChooserCtlSYPIntro::CreateOnParamNameEditCBHandler(QORBaseUnknown* object) {
  if (!object) {
    Check_Pointer_Failed__("i_pObj", kSource, __LINE__);
    return nullptr;
  }
  QORPLMParmSynchroChooserCtl* chooser = AsChooser(object);
  if (!chooser) {
    Check_Pointer_Failed__("pObj", kSource, __LINE__);
    return nullptr;
  }
  // The caller (the platform's event binding) owns the handler.
  auto* handler = new QORSYPWRefMethEventHandler<QORPLMParmSynchroChooserCtl>(
      &QORPLMParmSynchroChooserCtl::OnParamNameEditCB, QORPLMParmSynchroChooserCtl::MetaObject());
  // Only the implementation object can be the target of a weak reference. For an extension the
  // handler is returned all the same, but without a target.
  if (chooser->GetImpl(0) == chooser) {
    handler->SetTarget(chooser);
  } else {
    Check_TRUE_Failed__("i_pObj->GetImpl() == i_pObj", "QORSYPWRefMethEventHandler", __LINE__,
                        "i_pObj may be an extension; referencing an extension with a weak-ref is not possible.");
  }
  return handler;
}

// Returns null when the builder cannot be allocated.
QORBaseUnknown* fctCreateQORPLMParmSynchroChooserCtlSYPMetaClassBuilder() {
  // The caller (the platform's introspection) owns the builder.
  auto* builder = new (std::nothrow) QORSYPMetaClassBuilder();
  if (!builder) return nullptr;
  builder->SetClassName("QORPLMParmSynchroChooserCtl", QORUnicodeString(), QORUnicodeString());

  const QORSYPMetaClassBuilderPropertyStruct_QORUnicodeString properties[] = {
      {"ParameterEditor", QORUnicodeString(), "QORUnicodeString", 0, "LineEditor", 1, &GetParameterEditor,
       &SetParameterEditor, 0},
  };
  // The count is written by hand and has to match the number of records in the array; the same
  // holds for the handlers below.
  builder->SetProperties_QORUnicodeString(1, properties);

  const QORSYPMetaClassBuilderEventHandlerStruct handlers[] = {
      {"OnParamNameEditCB", QORSYPEventArgs::MetaObject(),
       &QORPLMParmSynchroChooserCtlSYPIntro::CreateOnParamNameEditCBHandler},
  };
  builder->SetEventHandlers(1, handlers);

  // Called once the name and both tables are set, while the two local arrays still exist.
  builder->CreateMetaClass(nullptr, "QORVidCtl");
  return builder;
}
