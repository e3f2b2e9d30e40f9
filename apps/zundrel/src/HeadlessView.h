// The runner's view of the UI model: nothing is drawn, and warnings and message boxes return at
// once, as if the user had closed them (the platform has already recorded them as facts).
#pragma once

#include "Platform/UiModel.h"

namespace zundrel {

class HeadlessView final : public qor::UiView {
public:
  void OnWidgetChanged(QORVidWidget& widget, qor::WidgetChange change) override;
  void OnFrameShown(QORVidFraWindow& frame) override;
  void OnFrameHidden(QORVidFraWindow& frame) override;
  void ShowWarning(const QORUnicodeString& message, const std::string& title, const std::string& style) override;
  void ShowMessageBox(QORVidFraMessageBox& box) override;
};

} // namespace zundrel
