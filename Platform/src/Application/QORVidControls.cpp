// The basic controls: line editor with its validator, buttons and check boxes, labels and combos.
// What the program sets here is told to the view and runs no handler.
#include "Framework/QORVid.h"

#include "Application/UiInternals.h"
#include "ObjectModel/QORClassDefinition.h"

// Keeps the state of the basic controls and tells the view when that state changes. Setters first
// bring the value into range, then return early if nothing changed, and otherwise store it before
// calling NotifyChange, so the view reads the new value. Constructors mark each control with its
// kind. None of the setters raises an event.
QOR_DEFINE_CLASS(QORVidValidator, QORBaseUnknown, QORClassKindImplementation)
QOR_DEFINE_CLASS(QORVidCtlLineEditor, QORVidWidget, QORClassKindImplementation)
QOR_DEFINE_CLASS(QORVidCtlButton, QORVidWidget, QORClassKindImplementation)
QOR_DEFINE_CLASS(QORVidCtlCheckBox, QORVidCtlButton, QORClassKindImplementation)
QOR_DEFINE_CLASS(QORVidGPLabel, QORVidWidget, QORClassKindImplementation)
QOR_DEFINE_CLASS(QORVidCtlBaseCombo, QORVidWidget, QORClassKindImplementation)
QOR_DEFINE_CLASS(QORVidCtlSimpleCombo, QORVidCtlBaseCombo, QORClassKindImplementation)

using qor::WidgetChange;
using qor::WidgetKind;

QORVidValidator::QORVidValidator() = default;
QORVidValidator::~QORVidValidator() = default;
int QORVidValidator::ValidateText(const QORUnicodeString&) {
  // By default any text is accepted, and the character check and FixUp are just as permissive.
  return Acceptable;
}
int QORVidValidator::ValidateCharacter(unsigned int) {
  return Acceptable;
}
void QORVidValidator::FixUp(QORUnicodeString&) {}

QORVidCtlLineEditor::QORVidCtlLineEditor(QORCommand* parent, const QORString& name) : QORVidWidget(parent, name) {
  QORUiModelInternals::SetKind(*this, WidgetKind::LineEditor);
}

QORVidCtlLineEditor::~QORVidCtlLineEditor() = default;

const QORSYPEvent& QORVidCtlLineEditor::TextEdited() {
  // One shared object per event, built on first use. RaiseEvent finds handlers by this name, so
  // changing the text changes which handlers run.
  static const QORSYPEvent event{"TextEdited"};
  return event;
}

const QORSYPEvent& QORVidCtlLineEditor::EditingFinished() {
  static const QORSYPEvent event{"EditingFinished"};
  return event;
}

void QORVidCtlLineEditor::SetDisplayText(const QORUnicodeString& text) {
  // A limit of zero or less means no limit. With a limit of 3, "abcde" is shown as "abc".
  const bool tooLong = _maxLength > 0 && text.GetLengthInChar() > _maxLength;
  const QORUnicodeString shown = tooLong ? text.SubString(0, _maxLength) : text;
  // The comparison uses the shortened text, so a change beyond the limit announces nothing.
  if (_text == shown) return;
  _text = shown;
  NotifyChange(static_cast<int>(WidgetChange::Text));
}

void QORVidCtlLineEditor::SetMaxLength(int length) {
  _maxLength = length;
  // Setting the text again cuts what is already there to the new limit. Raising the limit later
  // does not bring the lost characters back.
  SetDisplayText(_text);
}

void QORVidCtlLineEditor::SetValidator(QORVidValidator* validator) {
  _validator = QORHandle<QORVidValidator>::Share(validator);
}

QORVidCtlButton::QORVidCtlButton(QORCommand* parent, const QORString& name) : QORVidWidget(parent, name) {
  QORUiModelInternals::SetKind(*this, WidgetKind::Button);
}

QORVidCtlButton::~QORVidCtlButton() = default;

const QORSYPEvent& QORVidCtlButton::Clicked() {
  static const QORSYPEvent event{"Clicked"};
  return event;
}

const QORSYPEvent& QORVidCtlButton::CheckStateChanged() {
  static const QORSYPEvent event{"CheckStateChanged"};
  return event;
}

void QORVidCtlButton::SetLabel(const QORUnicodeString& label) {
  if (_label == label) return;
  _label = label;
  NotifyChange(static_cast<int>(WidgetChange::Label));
}

void QORVidCtlButton::SetCheckState(unsigned char state) {
  // Any non-zero state counts as checked, so going from 1 to 2 is no change and announces nothing.
  const unsigned char normalized = state ? 1 : 0;
  if (_checkState == normalized) return;
  _checkState = normalized;
  NotifyChange(static_cast<int>(WidgetChange::Check));
}

QORVidCtlCheckBox::QORVidCtlCheckBox(QORCommand* parent, const QORString& name) : QORVidCtlButton(parent, name) {
  // The button constructor has already run and set the kind to Button; this replaces it.
  QORUiModelInternals::SetKind(*this, WidgetKind::CheckBox);
}

QORVidCtlCheckBox::~QORVidCtlCheckBox() = default;

QORVidGPLabel::QORVidGPLabel(QORCommand* parent, const QORString& name) : QORVidWidget(parent, name) {
  QORUiModelInternals::SetKind(*this, WidgetKind::Label);
}

QORVidGPLabel::~QORVidGPLabel() = default;

void QORVidGPLabel::SetText(const QORUnicodeString& text) {
  if (_text == text) return;
  _text = text;
  NotifyChange(static_cast<int>(WidgetChange::Text));
}

QORVidCtlBaseCombo::QORVidCtlBaseCombo(QORCommand* parent, const QORString& name) : QORVidWidget(parent, name) {
  QORUiModelInternals::SetKind(*this, WidgetKind::Combo);
}

QORVidCtlBaseCombo::~QORVidCtlBaseCombo() = default;

const QORSYPEvent& QORVidCtlBaseCombo::SelectionChanged() {
  static const QORSYPEvent event{"SelectionChanged"};
  return event;
}

void QORVidCtlBaseCombo::SetSelectedIndex(int line) {
  // An index outside the lines means no selection: with three lines, 2 is kept, while 3 and -5
  // both become -1.
  const int selected = line >= 0 && line < GetLineCount() ? line : -1;
  if (_selected == selected) return;
  _selected = selected;
  NotifyChange(static_cast<int>(WidgetChange::Selection));
}

QORVidCtlSimpleCombo::QORVidCtlSimpleCombo(QORCommand* parent, const QORString& name)
    : QORVidCtlBaseCombo(parent, name) {}

QORVidCtlSimpleCombo::~QORVidCtlSimpleCombo() = default;

void QORVidCtlSimpleCombo::SetLine(const QORUnicodeString& text, void*, int index, int, const QORString&,
                                   const QORString&, const QORString&) {
  // An existing index replaces that line. Any other index appends, whatever its value: with two
  // lines, index 10 adds the text at index 2.
  if (index >= 0 && index < GetLineCount()) {
    if (_lines[static_cast<std::size_t>(index)] == text) return;
    _lines[static_cast<std::size_t>(index)] = text;
  } else {
    _lines.push_back(text);
  }
  NotifyChange(static_cast<int>(WidgetChange::Lines));
}

void QORVidCtlSimpleCombo::ReserveLines(int count) {
  // Only capacity is reserved; the line count stays the same and the view is not told.
  if (count > 0) _lines.reserve(static_cast<std::size_t>(count));
}

void QORVidCtlSimpleCombo::RemoveLine(int line) {
  if (line < 0 || line >= GetLineCount()) return;
  _lines.erase(_lines.begin() + line);
  NotifyChange(static_cast<int>(WidgetChange::Lines));
  if (_selected == line) {
    _selected = -1;
  } else if (_selected > line) {
    --_selected;
  } else {
    // The selection lies before the removed line, or there is none, so its index still holds.
    return;
  }
  NotifyChange(static_cast<int>(WidgetChange::Selection));
}

void QORVidCtlSimpleCombo::ClearLines() {
  if (_lines.empty()) return;
  _lines.clear();
  NotifyChange(static_cast<int>(WidgetChange::Lines));
  // With nothing selected, only the change of lines is announced.
  if (_selected < 0) return;
  _selected = -1;
  NotifyChange(static_cast<int>(WidgetChange::Selection));
}
