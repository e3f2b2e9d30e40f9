// The name chooser of the publish dialog: a label and a one-line editor for the publication name.
#include "QORPLMParmSynchroChooserCtl.h"

#include "QORPLMParmNameValidator.h"

#include <atomic>

namespace {

// Builds a small widget from a named style and keeps the typed name in one stored string. The
// constructor applies the style, looks the controls up, then passes the parameter's title, if
// there is one, to SetParameterEditor. Edits reach the same setter through OnParamNameEditCB, so
// both paths store the text first and announce the property afterwards.
constexpr const char* kStyleName = "QORPLMParmSynchroChooserCtl.QORSYPStyle";
constexpr const char* kCatalog = "QORPLMParmPublishSynchroCmd";
constexpr const char* kSource = "Zundrelkit/Zundrel.m/src/QORPLMParmSynchroChooserCtl";
constexpr const char* kNameProperty = "ParameterEditor";
// The editor takes one character more than a publication keeps, so that the cut is visible.
constexpr int kNameMaxLength = 100;

// The cast checks the class as well as the name, so a style object of another kind also gives null
// and callers need only one test.
template <class Control> Control* FindStyleControl(const QORVidCtl& owner, const char* name) {
  return QORSysDynamicCast<Control>(Control::MetaObject(), owner.RetrieveSypNamedObject(name), Control::ClassName());
}

} // namespace

// Creates the meta-class on first demand. The acquire load pairs with the release store, so a
// thread that sees the pointer also sees the finished object; the second check under the guard
// keeps a late thread from creating it again.
QORMetaClass* QORPLMParmSynchroChooserCtl::MetaObject() {
  static std::atomic<QORMetaClass*> metaClass{nullptr};
  if (QORMetaClass* known = metaClass.load(std::memory_order_acquire)) return known;
  QORMetaClass* base = QORVidCtl::MetaObject();
  QORObjectModelGuard guard;
  if (!metaClass.load(std::memory_order_relaxed))
    metaClass.store(
        RetrieveMetaObject(ClassName(), 1, base, "QORNULL", "Zundrelkit", sizeof(QORPLMParmSynchroChooserCtl)),
        std::memory_order_release);
  return metaClass.load(std::memory_order_relaxed);
}

QORMetaClass* QORPLMParmSynchroChooserCtl::GetMetaObject() const {
  return MetaObject();
}

const char* QORPLMParmSynchroChooserCtl::IsA() const {
  return MetaObject()->GetClassName();
}

int QORPLMParmSynchroChooserCtl::IsAKindOf(const char* name) const {
  return MetaObject()->IsAKindOf(name);
}

QORPLMParmSynchroChooserCtl::QORPLMParmSynchroChooserCtl(QORVidWidget* /*parent*/, const QORString& /*name*/,
                                                         const QORIPLMParameter_var& parameter)
    : _parameter(parameter) {
  SetCustomStyle(kStyleName, "Default", "");
  // Needs the style set just above, because the controls are found by their names in it.
  RetrieveChooserControls();
  if (!_parameter) return;
  QORUnicodeString title;
  if (SUCCEEDED(_parameter->GetTitle(title)) && !title.IsEmpty()) SetParameterEditor(title);
}

QORPLMParmSynchroChooserCtl::~QORPLMParmSynchroChooserCtl() {
  // The pointers are only cleared, not deleted, since the style's widget tree owns both controls.
  _nameEditor = nullptr;
  _nameLabel = nullptr;
  _parameterEditorText = QORUnicodeString();
  _parameter = nullptr;
}

const char* QORPLMParmSynchroChooserCtl::GetResourceFilename(int level) const {
  if (level <= 0) return ClassName();
  return QORVidWidget::GetResourceFilename(level - 1);
}

void QORPLMParmSynchroChooserCtl::RetrieveChooserControls() {
  _nameEditor = FindStyleControl<QORVidCtlLineEditor>(*this, "ParamEditor");
  if (_nameEditor) {
    _nameEditor->SetMaxLength(kNameMaxLength);
    // The editor keeps its own reference on the validator.
    auto validator = QORHandle<QORVidValidator>::Adopt(new QORPLMParmNameValidator());
    _nameEditor->SetValidator(validator.get());
    _nameEditor->SetEnableFlag(true);
  }
  _nameLabel = FindStyleControl<QORVidGPLabel>(*this, "ParamLabel");
  if (_nameLabel) _nameLabel->SetText(QORMsgCatalog::BuildMessage(kCatalog, "ParameterName", nullptr, 0, ""));
}

void QORPLMParmSynchroChooserCtl::SetParameterEditor(const QORUnicodeString& text) {
  // Compare gives 2 for equal texts. Stopping here also ends the echo when the announced property
  // comes back through the editor with the same text.
  if (text.Compare(_parameterEditorText) == 2) return;
  // Stored before the announcement, so that whoever reads the property in response gets the new
  // name.
  _parameterEditorText = text;

  QORISYPIntrospectable_var introspectable(static_cast<QORBaseUnknown*>(this));
  if (!introspectable) return;
  auto* adapter = QORSysDynamicCast<QORSYPIntrospectableAdapter>(
      QORSYPIntrospectableAdapter::MetaObject(), introspectable->GetImpl(1), QORSYPIntrospectableAdapter::ClassName());
  if (!adapter) {
    CheckFailure__("Bad Introspectable implementation!", kSource, __LINE__);
    return;
  }
  adapter->DispatchModifyProperty(kNameProperty);
}

void QORPLMParmSynchroChooserCtl::OnParamNameEditCB(QORBaseUnknown* /*sender*/, QORSYPEventArgs* args) {
  if (!args) return;
  auto* editor = QORSysDynamicCast<QORVidCtlLineEditor>(QORVidCtlLineEditor::MetaObject(), args->GetOrigin(),
                                                        QORVidCtlLineEditor::ClassName());
  if (!editor) return;
  // Goes through the setter rather than writing the member, so that a typed name is announced like
  // one set by the program.
  SetParameterEditor(editor->GetDisplayText());
}
