// Frames: windows, dialog frames with standard buttons, and message boxes; which frames are shown.
#include "Framework/QORVid.h"

#include "Application/EventBoundary.h"
#include "Application/FactRecording.h"
#include "Application/UiInternals.h"
#include "ObjectModel/QORClassDefinition.h"

#include <algorithm>

// Keeps track of the frames that exist and those that are shown, and holds the state of windows,
// dialogs and message boxes. Constructing a frame lists it as live and hidden; making it visible
// leads to ShowFrame, and hiding or destroying it leads to HideFrame. Both lists hold plain
// pointers, so the destructor has to remove the frame from each.
QOR_DEFINE_CLASS(QORVidFraWindow, QORVidWidget, QORClassKindImplementation)
QOR_DEFINE_CLASS(QORVidFraDialog, QORVidFraWindow, QORClassKindImplementation)
QOR_DEFINE_CLASS(QORVidFraMessageBox, QORVidFraWindow, QORClassKindImplementation)

using qor::WidgetChange;
using qor::WidgetKind;

namespace qor::framework {

std::vector<QORVidFraWindow*>& LiveFrames() {
  static std::vector<QORVidFraWindow*> frames;
  return frames;
}

namespace {

void ShowMessageBox(QORVidFraMessageBox& box) {
  Record(FactKind::MessageBox, box.GetText().Utf8(), box.GetTitle().Utf8(), static_cast<int>(box.GetActionIcon()));
  if (UiView* view = AttachedView()) view->ShowMessageBox(box);
  // When the view has already hidden the box, nothing more is done, and no reference is released
  // here.
  if (!box.GetAutoCloseFlag() || !box.GetVisibleFlag()) return;
  // Its creator keeps no pointer: the box closes itself and gives up its creation reference.
  box.SetVisibleFlag(false);
  // ShowFrame and its callers are still working on the box, so the release is handed over instead
  // of being done directly.
  ReleaseAfterEvent(&box);
}

} // namespace

void ShowFrame(QORVidFraWindow& frame) {
  auto& shown = ShownFrames();
  // Showing a frame that is already listed keeps its place and adds no duplicate.
  if (std::find(shown.begin(), shown.end(), &frame) == shown.end()) shown.push_back(&frame);
  // Widgets send no change notices until announced, so the new ones are made known before the view
  // hears that the frame is shown.
  AnnounceCreatedWidgets();
  if (UiView* view = AttachedView()) view->OnFrameShown(frame);
  // The kind set by the message box constructor is what makes this cast valid.
  if (QORUiModelInternals::Extras(frame).kind == WidgetKind::MessageBox) {
    ShowMessageBox(static_cast<QORVidFraMessageBox&>(frame));
  }
}

void HideFrame(QORVidFraWindow& frame) {
  // A frame of another session's desk (one dying while that session is not current) is only
  // forgotten: the view attached now is not the one that showed it.
  if (!ForgetShownFrame(frame)) return;
  if (UiView* view = AttachedView()) view->OnFrameHidden(frame);
}

} // namespace qor::framework

QORVidFraWindow::QORVidFraWindow(QORCommand* parent, const QORString& name) : QORVidWidget(parent, name) {
  QORUiModelInternals::SetKind(*this, WidgetKind::Frame);
  // A frame appears when it is made visible.
  QORUiModelInternals::SetVisibleQuietly(*this, false);
  qor::framework::LiveFrames().push_back(this);
}

QORVidFraWindow::~QORVidFraWindow() {
  qor::framework::HideFrame(*this);
  std::erase(qor::framework::LiveFrames(), this);
}

void QORVidFraWindow::SetApplicativeWidget(QORVidWidget* widget) {
  if (_applicative == widget) return;
  QORVidWidget* previous = _applicative;
  _applicative = widget;
  if (previous && previous->GetParentWidget() == this) {
    QORHandle<QORVidWidget> owned = QORUiModelInternals::DetachFromParent(*previous);
    (void)owned; // a frame never owns its applicative widget: nothing comes back
  }
  // Only a widget without a parent is attached; one that already sits in another widget stays
  // there.
  if (widget && !widget->GetParentWidget()) QORUiModelInternals::AttachChild(*this, *widget);
  NotifyChange(static_cast<int>(WidgetChange::Layout));
}

void QORVidFraWindow::SetTitle(const QORUnicodeString& title) {
  if (_title == title) return;
  _title = title;
  NotifyChange(static_cast<int>(WidgetChange::Title));
}

QORVidFraDialog::QORVidFraDialog(QORCommand* parent, const QORString& name) : QORVidFraWindow(parent, name) {
  // Replaces the Frame kind set by the base constructor.
  QORUiModelInternals::SetKind(*this, WidgetKind::Dialog);
}

QORVidFraDialog::~QORVidFraDialog() = default;

const QORSYPEvent& QORVidFraDialog::AcceptButtonClicked() {
  static const QORSYPEvent event{"AcceptButtonClicked"};
  return event;
}

const QORSYPEvent& QORVidFraDialog::RejectButtonClicked() {
  static const QORSYPEvent event{"RejectButtonClicked"};
  return event;
}

void QORVidFraDialog::SetStandardButtons(int buttons) {
  if (_buttons == buttons) return;
  _buttons = buttons;
  NotifyChange(static_cast<int>(WidgetChange::Buttons));
}

void QORVidFraDialog::SetButtonEnableFlag(int button, bool enabled) {
  // Buttons are bits of a mask. Starting from 0, disabling 4 gives 4, disabling 1 gives 5, and
  // enabling 4 again leaves 1.
  const int disabled = enabled ? (_disabledButtons & ~button) : (_disabledButtons | button);
  if (disabled == _disabledButtons) return;
  _disabledButtons = disabled;
  NotifyChange(static_cast<int>(WidgetChange::Buttons));
}

bool QORVidFraDialog::GetButtonEnableFlag(int button) const {
  // For a combination of buttons, this is true only when none of them is disabled.
  return (_disabledButtons & button) == 0;
}

QORVidFraMessageBox::QORVidFraMessageBox(QORCommand* parent, const QORString& name) : QORVidFraWindow(parent, name) {
  QORUiModelInternals::SetKind(*this, WidgetKind::MessageBox);
}

QORVidFraMessageBox::~QORVidFraMessageBox() = default;
