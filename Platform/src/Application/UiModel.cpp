// The UI model's outside face: the attached view, the shown frames, widget lookup, and the user
// events a view hands back, each checked as a person could have made it and run as one event.
#include "Platform/UiModel.h"

#include "Application/EventBoundary.h"
#include "Application/UiInternals.h"

#include <algorithm>

namespace qor {
namespace {

// Turns a person's actions into changes of the UI model followed by the matching event. The User
// functions refuse requests that the widget's own state rules out, then hand an optional change to
// RunUserEvent, which checks that the widget can be reached and runs change and event together as
// one served event. Separately, widgets queued during construction wait in a pending list until
// AnnounceCreatedWidgets tells the attached view about them. The view pointer is borrowed and may
// be null, which means that nobody is told.
UiView* g_view = nullptr;

std::vector<QORVidWidget*>& PendingCreated() {
  static std::vector<QORVidWidget*> pending;
  return pending;
}

// Used for messages: a widget without a name is described by its class, as "a " and the IsA text.
std::string NameOf(const QORVidWidget& widget) {
  const std::string name = widget.GetName();
  return name.empty() ? std::string("a ") + widget.IsA() : name;
}

/// Why a person could not reach `widget` now, or "" when they could: it and its parents must be
/// visible and enabled, inside a frame that is shown.
std::string WhyUnreachable(const QORVidWidget& widget) {
  const QORVidWidget* top = &widget;
  // Climbs from the widget to its root and reports the nearest obstacle, with hidden tested before
  // disabled. A hidden parent "Main" of "Ok" gives "Ok (its parent Main) is hidden". When the loop
  // ends, `top` is the root.
  for (const QORVidWidget* current = &widget; current; current = current->GetParentWidget()) {
    const std::string which =
        current == &widget ? NameOf(widget) : NameOf(widget) + " (its parent " + NameOf(*current) + ")";
    if (!current->GetVisibleFlag()) return which + " is hidden";
    if (!current->GetEnableFlag()) return which + " is disabled";
    top = current;
  }
  const auto& shown = framework::ShownFrames();
  const bool inShownFrame =
      framework::IsFrameKind(QORUiModelInternals::Extras(*top).kind) &&
      std::find(shown.begin(), shown.end(), static_cast<const QORVidFraWindow*>(top)) != shown.end();
  if (!inShownFrame) return NameOf(widget) + " is in no open frame";
  return {};
}

UserEventResult Refused(std::string reason) {
  return {false, std::move(reason)};
}

/// The running command that the frame holding `widget` belongs to, or null. Fathers are compared
/// by address only: a frame may outlive its command until the event is over.
QORCommand* CommandServedBy(const QORVidWidget& widget) {
  const QORVidWidget* top = &widget;
  while (top->GetParentWidget())
    top = top->GetParentWidget();
  QORCommand* father = top->GetFather();
  return framework::IsRunningCommand(father) ? father : nullptr;
}

/// Runs the change and the event as one user event, on a widget that a person can reach.
UserEventResult RunUserEvent(QORVidWidget& widget, const QORSYPEvent& event, const std::function<void()>& change) {
  if (std::string why = WhyUnreachable(widget); !why.empty()) return Refused(why);
  const std::string operation = std::string(event.name) + " of " + NameOf(widget);
  framework::RunServedEvent(operation, CommandServedBy(widget), [&widget, &event, &change] {
    QORBaseUnknown_var held(&widget);
    // The change comes first, so handlers of the event see the new state, such as the typed text
    // or the chosen line.
    if (change) change();
    widget.RaiseEvent(event);
  });
  return {};
}

/// The code point starting at `position` of a UTF-8 text, moving `position` past it; a byte that
/// starts no well-formed sequence stands for itself.
char32_t NextCodePoint(const std::string& bytes, std::size_t& position) {
  const auto lead = static_cast<unsigned char>(bytes[position]);
  // The high bits of the lead byte give the length: 0xxxxxxx is 1, 110xxxxx 2, 1110xxxx 3 and
  // 11110xxx 4. Anything else counts as a single byte.
  const int size = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
  if (size == 1 || position + static_cast<std::size_t>(size) > bytes.size()) {
    ++position;
    return lead;
  }
  // Keeps the payload bits of the lead byte, then each following byte adds six. For E2 82 AC the
  // size is 3 and the mask 0x0F: 0x2, then 0x82, then 0x20AC.
  char32_t code = lead & (0x7F >> size);
  for (int i = 1; i < size; ++i) {
    const auto next = static_cast<unsigned char>(bytes[position + static_cast<std::size_t>(i)]);
    // Not a continuation byte: only the lead is consumed, so reading resumes at the byte after it.
    if ((next & 0xC0) != 0x80) {
      ++position;
      return lead;
    }
    code = (code << 6) | (next & 0x3F);
  }
  position += static_cast<std::size_t>(size);
  return code;
}

/// Closes an auto-closing dialog as its OK or Cancel button is pressed.
void CloseIfAutoClosing(QORVidFraDialog& dialog) {
  if (dialog.GetAutoCloseFlag()) dialog.SetVisibleFlag(false);
}

} // namespace

// Judges a text as a whole: one Invalid character or an Invalid complete text refuses it, and
// other validator answers pass. An empty text skips the loop but is still put to ValidateText.
// Without a validator everything is accepted.
bool ValidatorAccepts(QORVidValidator* validator, const QORUnicodeString& text) {
  if (!validator) return true;
  const std::string& bytes = text.Utf8();
  for (std::size_t position = 0; position < bytes.size();) {
    if (validator->ValidateCharacter(static_cast<unsigned int>(NextCodePoint(bytes, position))) ==
        QORVidValidator::Invalid)
      return false;
  }
  return validator->ValidateText(text) != QORVidValidator::Invalid;
}

// Builds the text that results from typing `typed` into an empty editor. Refused characters are
// skipped and do not count towards the maximum length: with a limit of 3 and a validator that
// refuses letters, "12a45" becomes "124".
QORUnicodeString TypedText(const QORVidCtlLineEditor& editor, const QORUnicodeString& typed) {
  std::string result;
  int length = 0;
  QORVidValidator* validator = editor.GetValidator();
  const std::string& bytes = typed.Utf8();
  std::size_t position = 0;
  while (position < bytes.size()) {
    // Length is counted in code points, not bytes, and a maximum of 0 or less means no limit.
    if (editor.GetMaxLength() > 0 && length >= editor.GetMaxLength()) break;
    const std::size_t start = position;
    const char32_t code = NextCodePoint(bytes, position);
    if (!validator) {
      result.append(bytes, start, position - start);
      ++length;
      continue;
    }
    // Each key is checked as a person's editor checks it: the character, then the text it makes.
    if (validator->ValidateCharacter(static_cast<unsigned int>(code)) == QORVidValidator::Invalid) continue;
    std::string candidate = result + bytes.substr(start, position - start);
    // Only Invalid drops the character; a text that is not yet Acceptable must pass, or a person
    // could never type through the unfinished stages.
    if (validator->ValidateText(QORUnicodeString(candidate)) == QORVidValidator::Invalid) continue;
    result = std::move(candidate);
    ++length;
  }
  return QORUnicodeString(std::move(result));
}

UiView::~UiView() {
  // Clears the pointer only if it is this view, so destroying an older view does not detach the
  // one that replaced it.
  if (g_view == this) g_view = nullptr;
}

void AttachView(UiView* view) {
  g_view = view;
}
UiView* AttachedView() {
  return g_view;
}

WidgetKind KindOf(const QORVidWidget& widget) {
  return QORUiModelInternals::Extras(widget).kind;
}

std::vector<QORVidFraWindow*> OpenFrames() {
  return framework::ShownFrames();
}

QORVidFraDialog* FrontDialog() {
  const auto& shown = framework::ShownFrames();
  // The front-most frame is last in the list, so the search runs backwards. Message boxes have a
  // kind of their own and are passed over.
  for (auto it = shown.rbegin(); it != shown.rend(); ++it) {
    if (KindOf(**it) == WidgetKind::Dialog) return static_cast<QORVidFraDialog*>(*it);
  }
  return nullptr;
}

// Searches depth first, the root included, and answers the first match in child order.
QORVidWidget* FindWidget(QORVidWidget& root, const std::string& name) {
  if (name == root.GetName()) return &root;
  for (QORVidWidget* child : root.GetChildren()) {
    if (QORVidWidget* found = FindWidget(*child, name)) return found;
  }
  return nullptr;
}

std::vector<StyleGroup> StyleLayout(const QORVidCtl& control) {
  const QORStyledControlData* style = QORUiModelInternals::Extras(control).style.get();
  return style ? style->layout : std::vector<StyleGroup>();
}

// Unlike UserTextChanged, this drops refused characters and keeps the rest instead of refusing the
// whole text.
UserEventResult UserType(QORVidCtlLineEditor& editor, const QORUnicodeString& text) {
  return RunUserEvent(editor, QORVidCtlLineEditor::TextEdited(),
                      [&editor, &text] { editor.SetDisplayText(TypedText(editor, text)); });
}

UserEventResult UserTextChanged(QORVidCtlLineEditor& editor, const QORUnicodeString& text) {
  if (editor.GetMaxLength() > 0 && text.GetLengthInChar() > editor.GetMaxLength()) {
    return Refused(NameOf(editor) + " takes at most " + std::to_string(editor.GetMaxLength()) + " characters");
  }
  if (!ValidatorAccepts(editor.GetValidator(), text)) {
    return Refused("the validator of " + NameOf(editor) + " refuses \"" + text.Utf8() + "\"");
  }
  return RunUserEvent(editor, QORVidCtlLineEditor::TextEdited(), [&editor, &text] { editor.SetDisplayText(text); });
}

// A text that is not Acceptable is handed to the validator's FixUp, and what that leaves is shown.
// EditingFinished is raised in either case, after the repair.
UserEventResult UserFinish(QORVidCtlLineEditor& editor) {
  return RunUserEvent(editor, QORVidCtlLineEditor::EditingFinished(), [&editor] {
    QORVidValidator* validator = editor.GetValidator();
    if (!validator) return;
    QORUnicodeString text = editor.GetDisplayText();
    if (validator->ValidateText(text) == QORVidValidator::Acceptable) return;
    validator->FixUp(text);
    editor.SetDisplayText(text);
  });
}

UserEventResult UserClick(QORVidCtlButton& button) {
  return RunUserEvent(button, QORVidCtlButton::Clicked(), nullptr);
}

UserEventResult UserSetCheck(QORVidCtlButton& box, bool ticked) {
  // Any nonzero state counts as ticked. Asking for the present state is refused, since no change
  // would take place to raise an event for.
  if ((box.GetCheckState() != 0) == ticked) {
    return Refused(NameOf(box) + " is already " + (ticked ? "ticked" : "unticked"));
  }
  return RunUserEvent(box, QORVidCtlButton::CheckStateChanged(), [&box, ticked] { box.SetCheckState(ticked ? 1 : 0); });
}

UserEventResult UserChoose(QORVidCtlBaseCombo& combo, int line) {
  // Lines count from 0, so a combo with 3 lines takes 0 to 2; negative values, too, are refused.
  if (line < 0 || line >= combo.GetLineCount()) {
    return Refused(NameOf(combo) + " has no line " + std::to_string(line) + " (it has " +
                   std::to_string(combo.GetLineCount()) + ")");
  }
  return RunUserEvent(combo, QORVidCtlBaseCombo::SelectionChanged(), [&combo, line] { combo.SetSelectedIndex(line); });
}

UserEventResult UserAccept(QORVidFraDialog& dialog) {
  if ((dialog.GetStandardButtons() & QORButtonOK) == 0) return Refused(NameOf(dialog) + " has no OK button");
  if (!dialog.GetButtonEnableFlag(QORButtonOK)) return Refused("the OK button of " + NameOf(dialog) + " is disabled");
  // The dialog is hidden before AcceptButtonClicked is raised, so with auto-close on, handlers run
  // on a dialog that was already told to hide.
  return RunUserEvent(dialog, QORVidFraDialog::AcceptButtonClicked(), [&dialog] { CloseIfAutoClosing(dialog); });
}

UserEventResult UserReject(QORVidFraDialog& dialog) {
  const int rejecting = QORButtonCancel | QORButtonClose;
  const int buttons = dialog.GetStandardButtons() & rejecting;
  // A dialog with neither button can still be rejected if it has an escape button; the enable
  // check below is then skipped, as there is no Cancel or Close to ask about.
  if (buttons == 0 && dialog.GetEscapeButton() == 0) return Refused(NameOf(dialog) + " has no Cancel or Close button");
  if (buttons != 0 && !dialog.GetButtonEnableFlag(buttons)) {
    return Refused("the Cancel button of " + NameOf(dialog) + " is disabled");
  }
  return RunUserEvent(dialog, QORVidFraDialog::RejectButtonClicked(), [&dialog] { CloseIfAutoClosing(dialog); });
}

namespace framework {

void QueueCreated(QORVidWidget& widget) {
  PendingCreated().push_back(&widget);
}

void ForgetCreated(QORVidWidget& widget) {
  std::erase(PendingCreated(), &widget);
}

void AnnounceCreatedWidgets() {
  while (!PendingCreated().empty()) {
    std::vector<QORVidWidget*> batch;
    // Swapping empties the pending list before the view is called. Widgets queued during the calls
    // go into the fresh list without disturbing this loop, and the outer loop picks them up.
    batch.swap(PendingCreated());
    for (QORVidWidget* widget : batch) {
      // Set even when no view is attached, and before the call, so the widget already counts as
      // announced while the view handles it.
      QORUiModelInternals::Extras(*widget).announced = true;
      if (g_view) g_view->OnWidgetChanged(*widget, WidgetChange::Created);
    }
  }
}

} // namespace framework
} // namespace qor
