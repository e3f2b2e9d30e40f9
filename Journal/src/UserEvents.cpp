// Makes journal user events through the platform's user-event functions.
#include "Journal/UserEvents.h"

#include "Journal/FrontControls.h"

#include "Platform/UiModel.h"

namespace zundrel {
namespace {

// Turns a platform result into this code's convention, shared by the functions below: an empty
// string means the event was made, and other text says why it was not.
std::string Outcome(const qor::UserEventResult& result) {
  if (result.done) return "";
  // The fixed prefix keeps the text non-empty even when the platform gives no reason, so a refusal
  // can't read as success.
  return "refused: " + result.reason;
}

/// The usable control `name` of kind T; null with `why` set otherwise.
template <class T> T* UsableControl(const std::string& name, const char* kindWord, std::string& why) {
  // Callers return `why` as their own result, so each null return must leave text in it; here that
  // is left to FindFrontControl.
  QORVidWidget* widget = FindFrontControl(name, why);
  if (!widget) return nullptr;
  // The kind is tested before visibility and state, so a hidden control of the wrong kind is
  // reported as the wrong kind.
  T* control = ControlAs<T>(widget);
  if (!control) {
    why = "'" + name + "' is a " + widget->IsA() + ", not " + kindWord;
    return nullptr;
  }
  if (!IsShown(*widget)) {
    why = "'" + name + "' is hidden";
    return nullptr;
  }
  if (!IsUsable(*widget)) {
    why = "'" + name + "' is disabled";
    return nullptr;
  }
  return control;
}

std::string TypeText(const std::string& name, const std::string& text) {
  std::string why;
  QORVidCtlLineEditor* editor = UsableControl<QORVidCtlLineEditor>(name, "an editor", why);
  if (!editor) return why;
  return Outcome(qor::UserType(*editor, QORUnicodeString(text)));
}

std::string FinishEditing(const std::string& name) {
  std::string why;
  QORVidCtlLineEditor* editor = UsableControl<QORVidCtlLineEditor>(name, "an editor", why);
  if (!editor) return why;
  return Outcome(qor::UserFinish(*editor));
}

std::string ClickButton(const std::string& name) {
  std::string why;
  QORVidCtlButton* button = UsableControl<QORVidCtlButton>(name, "a button", why);
  if (!button) return why;
  return Outcome(qor::UserClick(*button));
}

std::string SetTick(const std::string& name, bool ticked) {
  std::string why;
  QORVidCtlButton* box = UsableControl<QORVidCtlButton>(name, "a check box", why);
  if (!box) return why;
  // Any non-zero check state counts as ticked: with state 2, Tick answers "already ticked" and
  // sends no event, while Untick goes on to the platform.
  if ((box->GetCheckState() != 0) == ticked) return "'" + name + "' is already " + (ticked ? "ticked" : "unticked");
  return Outcome(qor::UserSetCheck(*box, ticked));
}

std::string ChooseLine(const std::string& name, int line) {
  std::string why;
  QORVidCtlBaseCombo* combo = UsableControl<QORVidCtlBaseCombo>(name, "a combo", why);
  if (!combo) return why;
  if (line >= combo->GetLineCount())
    return "'" + name + "' has " + std::to_string(combo->GetLineCount()) + " lines: there is no line " +
           std::to_string(line);
  return Outcome(qor::UserChoose(*combo, line));
}

std::string PressDialogButton(bool accept) {
  // Takes no control name: the event goes to whichever dialog is in front at the time of the call.
  QORVidFraDialog* dialog = qor::FrontDialog();
  if (!dialog) return "no dialog frame is open";
  return Outcome(accept ? qor::UserAccept(*dialog) : qor::UserReject(*dialog));
}

} // namespace

std::string MakeUserEvent(const JournalCommand& command) {
  // The words are indexed without a count check, so the command must already hold two for Type and
  // Choose, and one for Finish, Click, Tick and Untick.
  const std::vector<std::string>& words = command.arguments;
  switch (command.verb) {
  case Verb::Type:
    return TypeText(words[0], words[1]);
  case Verb::Finish:
    return FinishEditing(words[0]);
  case Verb::Click:
    return ClickButton(words[0]);
  case Verb::Tick:
    return SetTick(words[0], true);
  case Verb::Untick:
    return SetTick(words[0], false);
  case Verb::Choose:
    return ChooseLine(words[0], std::stoi(words[1]));
  case Verb::Ok:
    return PressDialogButton(true);
  case Verb::Cancel:
    return PressDialogButton(false);
  default:
    return "not a user event";
  }
}

} // namespace zundrel
