// What the UI model's units share inside the platform: the per-widget state kept beside the public
// classes, the list of frames, and the announcements to the attached view.
#pragma once

#include "Framework/QORVid.h"
#include "Platform/UiModel.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class QORStateCommand;

/// What a style gave a control: its named controls, its property bindings and its layout.
struct QORStyledControlData {
  struct PropertyBinding {
    QORSYPPropertyGetter_QORUnicodeString getter = nullptr;
    std::vector<QORVidCtlLineEditor*> editors; // borrowed: owned children of the control
  };
  std::string styleName;
  std::map<std::string, QORVidWidget*> named; // borrowed: owned children of the control
  std::map<std::string, PropertyBinding> properties;
  std::vector<qor::StyleGroup> layout;
};

/// Per-widget state that the public classes keep behind one pointer.
struct QORWidgetExtras {
  qor::WidgetKind kind = qor::WidgetKind::Widget;
  /// Children this widget built and owns (the creation references).
  std::vector<QORHandle<QORVidWidget>> owned;
  std::vector<std::pair<std::string, QORHandle<QORSYPEventHandler>>> handlers;
  /// Told to the view (Created sent); changes before that are not told.
  bool announced = false;
  bool destructionRequested = false;
  std::unique_ptr<QORStyledControlData> style;
};

/// The UI model's access to the private state of widgets.
class QORUiModelInternals {
public:
  static QORWidgetExtras& Extras(const QORVidWidget& widget) { return *widget._extras; }
  static void SetKind(QORVidWidget& widget, qor::WidgetKind kind) { widget._extras->kind = kind; }
  static void SetVisibleQuietly(QORVidWidget& widget, bool visible) { widget._visible = visible; }
  static void AttachChild(QORVidWidget& parent, QORVidWidget& child);
  /// Removes `child` from its parent's children (and the parent's ownership, handed back to the
  /// caller as a reference that it owns). Null when the parent did not own it.
  static QORHandle<QORVidWidget> DetachFromParent(QORVidWidget& child);
  static void Notify(const QORVidWidget& widget, qor::WidgetChange change) {
    widget.NotifyChange(static_cast<int>(change));
  }
};

namespace qor {
class ModuleCommandFormulas;
}

namespace qor::framework {

inline bool IsFrameKind(WidgetKind kind) {
  return kind == WidgetKind::Frame || kind == WidgetKind::Dialog || kind == WidgetKind::MessageBox;
}

/// A command the dialog engine runs.
struct RunningCommand {
  QORHandle<QORCommand> command; // the host's reference
  QORStateCommand* stateCommand; // the same object as a state command, or null
  /// The formulas' part in the command (shared by the copies the engine's runs take), or null.
  std::shared_ptr<qor::ModuleCommandFormulas> formulas;
};

/// Every live frame, and the frames the current desk shows now (front-most last).
std::vector<QORVidFraWindow*>& LiveFrames();
std::vector<QORVidFraWindow*>& ShownFrames();
/// The commands the current desk runs, the oldest first.
std::vector<RunningCommand>& RunningCommands();
/// Forgets `frame` in whichever desk shows it; true when the current one did.
bool ForgetShownFrame(QORVidFraWindow& frame);

/// Shows or hides a frame for the view (and message boxes: recorded, handed to the view and, with
/// auto-close, closed and released).
void ShowFrame(QORVidFraWindow& frame);
void HideFrame(QORVidFraWindow& frame);

/// Remembers a widget whose construction is under way; it is told to the view as Created at the
/// next announcement point (an event's end, a frame shown), once it is whole.
void QueueCreated(QORVidWidget& widget);
void ForgetCreated(QORVidWidget& widget);
void AnnounceCreatedWidgets();

/// The styled control of an introspection adapter (registered by the control's constructor).
void RegisterAdapter(QORSYPIntrospectableAdapter* adapter, QORVidCtl* control);
void UnregisterAdapter(QORSYPIntrospectableAdapter* adapter);
QORVidCtl* ControlOfAdapter(const QORSYPIntrospectableAdapter* adapter);

/// Builds the named style inside `control` (see QORVidCtl::SetCustomStyle).
HRESULT ApplyStyle(QORVidCtl& control, const std::string& styleName);

} // namespace qor::framework
