// Finds the controls of the front-most frame and tells how a person sees them.
#include "Journal/FrontControls.h"

#include "Platform/UiModel.h"

namespace zundrel {
namespace {

// Walks from the widget up through its parents and stops at the first one whose flag is off. A
// control with its own flag on thus still counts as hidden inside a hidden parent.
bool AllUp(const QORVidWidget& widget, bool (QORVidWidget::*flag)() const) {
  for (const QORVidWidget* current = &widget; current; current = current->GetParentWidget())
    if (!(current->*flag)()) return false;
  return true;
}

} // namespace

QORVidFraWindow* FrontFrame() {
  // Searched from the back, so the frame listed last counts as front-most. Message boxes are
  // skipped, which keeps the controls beneath an open box reachable.
  const std::vector<QORVidFraWindow*> frames = qor::OpenFrames();
  for (auto frame = frames.rbegin(); frame != frames.rend(); ++frame)
    if (!ControlAs<QORVidFraMessageBox>(*frame)) return *frame;
  return nullptr;
}

QORVidWidget* FindFrontControl(const std::string& name, std::string& why) {
  QORVidFraWindow* frame = FrontFrame();
  if (!frame) {
    why = "no frame is open, so there is no control '" + name + "'";
    return nullptr;
  }
  // The search starts at the applicative widget when the frame has one, otherwise at the frame
  // itself.
  QORVidWidget* root = frame->GetApplicativeWidget() ? frame->GetApplicativeWidget() : frame;
  QORVidWidget* control = qor::FindWidget(*root, name);
  if (!control) why = "the front-most frame '" + std::string(frame->GetName()) + "' has no control '" + name + "'";
  return control;
}

bool IsShown(const QORVidWidget& widget) {
  return AllUp(widget, &QORVidWidget::GetVisibleFlag);
}

bool IsUsable(const QORVidWidget& widget) {
  return AllUp(widget, &QORVidWidget::GetEnableFlag);
}

} // namespace zundrel
