// A view that shows nothing and never waits for a user.
#include "HeadlessView.h"

namespace zundrel {

void HeadlessView::OnWidgetChanged(QORVidWidget&, qor::WidgetChange) {}

void HeadlessView::OnFrameShown(QORVidFraWindow&) {}

void HeadlessView::OnFrameHidden(QORVidFraWindow&) {}

void HeadlessView::ShowWarning(const QORUnicodeString&, const std::string&, const std::string&) {}

void HeadlessView::ShowMessageBox(QORVidFraMessageBox&) {}

} // namespace zundrel
