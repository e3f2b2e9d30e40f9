// The UI toolkit model's outside face: the view interface that the journal runner's recorder and
// the Qt studio implement, the user events a view hands back, and the event boundary.
#pragma once

#include "Framework/QORVid.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qor {

/// What changed on a widget.
enum class WidgetChange {
  Created,   // the widget exists (its parent is known)
  Destroyed, // about to be deleted
  Text,      // line editor text, label text
  Label,     // button or check box label
  Enable,
  Visible,
  Check,
  Lines,     // combo lines (any change: read GetLines)
  Selection, // combo selection
  Title,     // frame title
  Layout,    // a style was applied to a control (its groups are known)
  Buttons,   // a frame's standard, default, escape or enabled buttons
};

/// What a widget is, for views that draw it (known without a cast).
enum class WidgetKind {
  Widget,
  Frame,      // QORVidFraWindow
  Dialog,     // QORVidFraDialog
  MessageBox, // QORVidFraMessageBox
  Control,    // QORVidCtl (styled control)
  LineEditor,
  Button,
  CheckBox,
  Label,
  Combo,
};
QOR_PLATFORM_API WidgetKind KindOf(const QORVidWidget& widget);

/// A view of the UI model. Every call comes on the interactive thread, after the model changed.
/// A widget is announced (Created) once it is whole, at the end of the event that built it or when
/// its frame is shown; changes before that are not told. Destroyed comes from the widget base's
/// destructor: only the base widget's state may be read then.
class QOR_PLATFORM_API UiView {
public:
  virtual ~UiView();
  virtual void OnWidgetChanged(QORVidWidget& widget, WidgetChange change) = 0;
  /// A frame became visible (front-most) or was hidden.
  virtual void OnFrameShown(QORVidFraWindow& frame) = 0;
  virtual void OnFrameHidden(QORVidFraWindow& frame) = 0;
  /// A modal warning; returns when the user closed it.
  virtual void ShowWarning(const QORUnicodeString& message, const std::string& title, const std::string& style) = 0;
  /// A modal message box (icon, title, text); returns when the user closed it.
  virtual void ShowMessageBox(QORVidFraMessageBox& box) = 0;
};

/// What one session runs and shows: the commands the dialog engine runs for it and the frames it
/// has shown. A process that keeps several sessions open at once (a server's) gives each its own,
/// made current with the session: the dialog engine, the shown frames and the user events then see
/// that session's alone, so that one session's OK waits on no other's panel and ending one
/// session's commands ends no other's. While none is made current, the process's own is.
class QOR_PLATFORM_API SessionDesk {
public:
  SessionDesk();
  /// Ends the commands still running on it (made current meanwhile) and forgets its frames.
  ~SessionDesk();
  SessionDesk(const SessionDesk&) = delete;
  SessionDesk& operator=(const SessionDesk&) = delete;

  struct State;
  State& GetState() const { return *_state; }

private:
  std::unique_ptr<State> _state;
};
/// Makes `desk` the one the platform works on (borrowed; null: the process's own).
QOR_PLATFORM_API void SetCurrentDesk(SessionDesk* desk);
/// The desk made current, or null for the process's own.
QOR_PLATFORM_API SessionDesk* CurrentDesk();

/// Attaches `view` (null detaches). One view at a time; the model keeps no ownership.
QOR_PLATFORM_API void AttachView(UiView* view);
QOR_PLATFORM_API UiView* AttachedView();

/// Frames shown now, the front-most last.
QOR_PLATFORM_API std::vector<QORVidFraWindow*> OpenFrames();
/// The front-most dialog frame, or null.
QOR_PLATFORM_API QORVidFraDialog* FrontDialog();
/// The widget named `name` inside `root` (depth first), or null.
QOR_PLATFORM_API QORVidWidget* FindWidget(QORVidWidget& root, const std::string& name);

/// The layout a style gave a control: groups of named widgets, in order.
struct StyleGroup {
  std::string id;
  std::string captionKey; // catalog key of the group's caption ("" when none)
  std::vector<std::string> widgets;
  /// The same widgets by row, in order (no empty row).
  std::vector<std::vector<std::string>> rows;
};
/// The groups of the style applied to `control`; empty when none was applied.
QOR_PLATFORM_API std::vector<StyleGroup> StyleLayout(const QORVidCtl& control);

/// The answer to a user event: refused when a person could not have made it.
struct UserEventResult {
  bool done = true;
  std::string reason; // why it was refused
};

/// What a person may type into a line editor, the one rule of every front end. A keystroke or a
/// paste that would leave `text` in an editor with `validator` is let in when the validator lets
/// each of its characters in (ValidateCharacter) and does not refuse the whole text (ValidateText
/// answering Invalid); a null validator lets everything in. The editor's maximum length is checked
/// apart (a view's own editor applies it).
QOR_PLATFORM_API bool ValidatorAccepts(QORVidValidator* validator, const QORUnicodeString& text);
/// The text that typing `typed` key by key into the emptied `editor` leaves: a key is dropped when
/// ValidatorAccepts refuses the text with it, and keys past the maximum length are dropped.
QOR_PLATFORM_API QORUnicodeString TypedText(const QORVidCtlLineEditor& editor, const QORUnicodeString& typed);

/// User events, as a view hands them to the model. Each checks that the widget is visible and
/// enabled (with its parents) inside a shown frame, applies the change, raises the event through
/// the event boundary, then lets the dialog engine run and destroys what was scheduled for
/// destruction. A refused event changes nothing and runs no handler.
/// `type` replaces the text as TypedText does, then raises one "text edited" event.
QOR_PLATFORM_API UserEventResult UserType(QORVidCtlLineEditor& editor, const QORUnicodeString& text);
/// The text the user's editing left in the editor (a view's keystrokes, which its own editor let in
/// by ValidatorAccepts and the maximum length): stored, then one "text edited" event. A text that
/// ValidatorAccepts refuses, or longer than the maximum length, is refused.
QOR_PLATFORM_API UserEventResult UserTextChanged(QORVidCtlLineEditor& editor, const QORUnicodeString& text);
/// "Editing finished". A text that the validator does not answer Acceptable for (ValidateText) is
/// first handed to its FixUp, and the editor shows what FixUp made of it.
QOR_PLATFORM_API UserEventResult UserFinish(QORVidCtlLineEditor& editor);
QOR_PLATFORM_API UserEventResult UserClick(QORVidCtlButton& button);
/// Refused when the box is already in that state.
QOR_PLATFORM_API UserEventResult UserSetCheck(QORVidCtlButton& box, bool ticked);
/// Refused for a line that the combo does not have.
QOR_PLATFORM_API UserEventResult UserChoose(QORVidCtlBaseCombo& combo, int line);
/// Refused without an enabled OK button. A dialog whose auto-close flag is on closes (is hidden)
/// before its accept event is raised; with the flag off it stays shown.
QOR_PLATFORM_API UserEventResult UserAccept(QORVidFraDialog& dialog);
/// Refused without a Cancel or Close button or an escape button (a disabled one refuses too). An
/// auto-closing dialog closes before its reject event, as for UserAccept.
QOR_PLATFORM_API UserEventResult UserReject(QORVidFraDialog& dialog);

/// Runs `work` as one event: a QORNullHandleError or other exception it raises is caught, recorded
/// as an EventError fact with its operation, the running command it came from is ended and
/// released, and the session goes on. Then the dialog engine runs and delayed destructions happen.
/// Answers false when `work` raised.
QOR_PLATFORM_API bool RunEvent(const std::function<void()>& work);

/// Destroys now every object scheduled with RequestDelayedDestruction.
QOR_PLATFORM_API void FlushDelayedDestruction();

} // namespace qor
