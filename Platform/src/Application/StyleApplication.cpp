// Applies a style resource to a styled control: checks every binding against the control's
// introspection meta-class first, then builds the named controls and binds them.
#include "Application/ResourceNames.h"
#include "Application/MessageCatalogFile.h"
#include "Application/StyleFile.h"
#include "Application/UiInternals.h"
#include "Framework/QORCatalog.h"
#include "Framework/QORDiagnostics.h"
#include "Platform/ClassDictionary.h"

#include <fstream>
#include <sstream>

namespace qor::framework {
namespace {

/// A style problem, reported with the file and line it comes from.
struct StyleProblem {
  // Holds the style's name instead of a path when the name itself is refused, since no path is
  // built then.
  std::string file;
  // Stays 0 when the problem concerns the style as a whole rather than one of its lines.
  int line = 0;
  std::string message;
};

// For problems that stop the style from being applied; a missing text does not, so ApplyText
// reports it under its own wording.
void Report(const StyleProblem& problem) {
  CheckFailure__(("style not applied: " + problem.message).c_str(), problem.file.c_str(), problem.line);
}

/// The handler record of `name` in `metaClass` or in the meta-classes of its bases.
const QORSYPMetaClassBuilderEventHandlerStruct* FindHandler(const QORSYPMetaClass* metaClass, const std::string& name) {
  // The nearest class wins: a record in the derived meta-class hides one of the same name in a
  // base. The walk normally ends when a base has no meta-class; the limit of 32 ends it too if
  // base names form a loop.
  for (int depth = 0; metaClass && depth < 32; ++depth) {
    if (const auto* record = metaClass->FindEventHandler(QORUnicodeString(name))) return record;
    metaClass = IntrospectionMetaClass(metaClass->GetBaseClassName().ConvertToChar());
  }
  return nullptr;
}

// Same walk as FindHandler, for properties. A null meta-class gives null, so a class without
// introspection declares nothing.
const QORSYPMetaClassBuilderPropertyStruct_QORUnicodeString* FindProperty(const QORSYPMetaClass* metaClass,
                                                                          const std::string& name) {
  for (int depth = 0; metaClass && depth < 32; ++depth) {
    if (const auto* record = metaClass->FindProperty(QORUnicodeString(name))) return record;
    metaClass = IntrospectionMetaClass(metaClass->GetBaseClassName().ConvertToChar());
  }
  return nullptr;
}

/// Every property and handler the style names must be declared for the control's class.
bool CheckBindings(const StyleDefinition& style, const QORSYPMetaClass* metaClass, const std::string& className,
                   const std::string& file, StyleProblem& problem) {
  for (const StyleControl& control : style.controls) {
    // File and line are set ahead for each control, so a failing check adds only its message.
    // After success the last control's line remains here; the caller reads it only on false.
    problem = {file, control.line, {}};
    if (!control.property.empty() && !FindProperty(metaClass, control.property)) {
      problem.message = "the introspection meta-class of " + className + " declares no property \"" + control.property +
                        "\" (bound to " + control.name + ")";
      return false;
    }
    for (const StyleEventBinding& binding : control.events) {
      if (FindHandler(metaClass, binding.handler)) continue;
      problem.message = "the introspection meta-class of " + className + " declares no handler \"" + binding.handler +
                        "\" (" + binding.event + " of " + control.name + ")";
      return false;
    }
  }
  return true;
}

// Any name but the four tested gives SelectionChanged, so a new event needs its own test here.
const QORSYPEvent& EventNamed(const std::string& name) {
  if (name == "TextEdited") return QORVidCtlLineEditor::TextEdited();
  if (name == "EditingFinished") return QORVidCtlLineEditor::EditingFinished();
  if (name == "Clicked") return QORVidCtlButton::Clicked();
  if (name == "CheckStateChanged") return QORVidCtlButton::CheckStateChanged();
  return QORVidCtlBaseCombo::SelectionChanged();
}

/// A new control of the style's class, a child of `parent`; the caller owns it.
QORVidWidget* BuildControl(QORVidCtl& parent, const StyleControl& control) {
  const QORString name(control.name);
  switch (control.controlClass) {
  case StyleControlClass::Label:
    return new QORVidGPLabel(&parent, name);
  case StyleControlClass::Editor:
    return new QORVidCtlLineEditor(&parent, name);
  case StyleControlClass::CheckBox:
    return new QORVidCtlCheckBox(&parent, name);
  case StyleControlClass::Button:
    return new QORVidCtlButton(&parent, name);
  case StyleControlClass::Combo:
    return new QORVidCtlSimpleCombo(&parent, name);
  }
  // ApplyStyle dereferences the result untested, so each StyleControlClass value needs a case
  // above.
  return nullptr;
}

/// A text the style names but no catalog gives leaves its control blank: said, with the line.
void ApplyText(QORVidWidget& widget, const StyleControl& control, const std::string& file) {
  // Without a catalog the control keeps the text it was built with.
  if (control.textCatalog.empty()) return;
  if (const std::string why = WhyCatalogHasNoText(control.textCatalog, control.textKey); !why.empty()) {
    const std::string message = "style text missing: text=" + control.textCatalog + "/" + control.textKey + " of " +
                                control.name + ": " + why;
    CheckFailure__(message.c_str(), file.c_str(), control.line);
  }
  const QORUnicodeString text = QORMsgCatalog::BuildMessage(control.textCatalog.c_str(), control.textKey.c_str());
  // The casts are unchecked: a control given a text must be a label or derive from
  // QORVidCtlButton.
  if (control.controlClass == StyleControlClass::Label) {
    static_cast<QORVidGPLabel&>(widget).SetText(text);
  } else {
    static_cast<QORVidCtlButton&>(widget).SetLabel(text);
  }
}

void BindEvents(QORVidCtl& styled, QORVidWidget& widget, const StyleControl& control,
                const QORSYPMetaClass* metaClass) {
  for (const StyleEventBinding& binding : control.events) {
    const auto* record = FindHandler(metaClass, binding.handler);
    // The handler is created for the styled control, which receives the call, while it is attached
    // to the inner widget that raises the event.
    QORSYPEventHandler* handler = record && record->creator ? record->creator(&styled) : nullptr;
    if (!handler) continue; // the creator reported why
    widget.AddHandler(EventNamed(binding.event), handler);
    handler->Release(); // the widget keeps its own reference
  }
}

std::vector<StyleGroup> LayoutOf(const StyleDefinition& style) {
  std::vector<StyleGroup> layout;
  for (const StyleGroupDefinition& group : style.groups) {
    // The rows are kept as they are and also flattened in order: rows {a, b} and {c} give widgets
    // a, b, c.
    StyleGroup shown{group.id, group.caption, {}, group.rows};
    for (const auto& row : group.rows)
      shown.widgets.insert(shown.widgets.end(), row.begin(), row.end());
    layout.push_back(std::move(shown));
  }
  return layout;
}

bool ReadStyle(const std::string& styleName, const std::string& file, StyleDefinition& style, StyleProblem& problem) {
  // Binary mode hands the parser the bytes as stored, with no line-ending translation.
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    problem = {file, 0, "cannot open the style file of \"" + styleName + "\""};
    return false;
  }
  std::ostringstream content;
  content << stream.rdbuf();
  StyleParseResult parsed = ParseStyleText(content.str(), styleName);
  if (!parsed.ok) {
    problem = {file, parsed.errorLine, parsed.error};
    return false;
  }
  // The caller's style is written only once parsing has succeeded.
  style = std::move(parsed.style);
  return true;
}

} // namespace

// Every E_FAIL is returned before the control is touched, so a refused style leaves it unchanged.
// Once building starts, the result is S_OK even if texts are missing.
HRESULT ApplyStyle(QORVidCtl& control, const std::string& styleName) {
  QORWidgetExtras& extras = QORUiModelInternals::Extras(control);
  // Must precede StyleFilePath, which does not check names: "../x" would lead out of the styles
  // folder.
  if (!IsPlainResourceName(styleName)) {
    Report({styleName, 0, "a style is named, never given by path: \"" + styleName + "\""});
    return E_FAIL;
  }
  const std::string file = StyleFilePath(styleName).string();
  // A control takes one style in its life: only its destructor resets this pointer.
  if (extras.style) {
    Report({file, 0, std::string("a style is already applied to this ") + control.IsA()});
    return E_FAIL;
  }
  StyleDefinition style;
  StyleProblem problem;
  if (!ReadStyle(styleName, file, style, problem)) {
    Report(problem);
    return E_FAIL;
  }
  const std::string className = control.IsA();
  const QORSYPMetaClass* metaClass = IntrospectionMetaClass(className.c_str());
  if (!CheckBindings(style, metaClass, className, file, problem)) {
    Report(problem);
    return E_FAIL;
  }

  auto data = std::make_unique<QORStyledControlData>();
  data->styleName = styleName;
  data->layout = LayoutOf(style);
  for (const StyleControl& definition : style.controls) {
    // Adopt takes over the creation reference, which moves to extras.owned below; the pointers in
    // named and editors own nothing, and DetachFromParent removes them when a child leaves.
    QORHandle<QORVidWidget> widget = QORHandle<QORVidWidget>::Adopt(BuildControl(control, definition));
    ApplyText(*widget, definition, file);
    data->named[definition.name] = widget.get();
    if (!definition.property.empty()) {
      auto& binding = data->properties[definition.property];
      // Never null here: CheckBindings has already found this property. Two editors bound to one
      // property share a single binding with two entries in editors.
      binding.getter = FindProperty(metaClass, definition.property)->getter;
      binding.editors.push_back(static_cast<QORVidCtlLineEditor*>(widget.get()));
    }
    extras.owned.push_back(std::move(widget));
  }
  // Installed before any handler is created, because RetrieveSypNamedObject finds controls through
  // it and returns null until then. The separate loop also means every named control exists when
  // the first creator runs.
  extras.style = std::move(data);
  for (const StyleControl& definition : style.controls) {
    BindEvents(control, *extras.style->named[definition.name], definition, metaClass);
  }
  // Bound editors show their property at once.
  for (auto& [property, binding] : extras.style->properties) {
    if (!binding.getter) continue;
    QORUnicodeString text;
    // Read once per property, then given to each of its editors.
    binding.getter(text, &control);
    for (QORVidCtlLineEditor* editor : binding.editors)
      editor->SetDisplayText(text);
  }
  // Comes last, so that whoever reacts to the new layout finds controls, handlers and property
  // texts in place.
  QORUiModelInternals::Notify(control, WidgetChange::Layout);
  return S_OK;
}

} // namespace qor::framework
