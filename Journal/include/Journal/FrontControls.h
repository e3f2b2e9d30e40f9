// The controls a person sees: those of the front-most frame, found by name.
#pragma once

#include "Framework/QORVid.h"

#include <string>

namespace zundrel {

/// The front-most frame that is not a message box (message boxes never wait), or null.
QORVidFraWindow* FrontFrame();

/// The control named `name` in the front-most frame's applicative widget (the frame itself when it
/// has none); null with `why` set when no frame is open or the frame has no such control.
QORVidWidget* FindFrontControl(const std::string& name, std::string& why);

/// `widget` as a T when it is a kind of T, else null.
template <class T> T* ControlAs(QORVidWidget* widget) {
  return QORSysDynamicCast<T>(T::MetaObject(), widget, T::ClassName());
}

/// Shown on screen: the widget and every widget it lies in are visible.
bool IsShown(const QORVidWidget& widget);
/// Usable: the widget and every widget it lies in are enabled.
bool IsUsable(const QORVidWidget& widget);

} // namespace zundrel
