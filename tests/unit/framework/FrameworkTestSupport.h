// Shared by the framework tests: a session fixture on the test resources that checks no object is
// left alive, a view that records what it is told, and fact lookups.
#pragma once

#include "CommandFramework.h"
#include "Platform/DialogEngine.h"
#include "Platform/Facts.h"
#include "Platform/Settings.h"
#include "Platform/UiModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zundrel_test {

/// The framework tests' own resources (catalogs and styles), beside their sources.
inline std::filesystem::path DataDir() {
  return std::filesystem::path(__FILE__).parent_path() / "data";
}

/// The texts of the facts of `kind` recorded since the test began.
inline std::vector<std::string> FactTexts(qor::FactKind kind) {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < qor::FactCount(); ++i) {
    if (qor::FactAt(i).kind == kind) texts.push_back(qor::FactAt(i).text);
  }
  return texts;
}

/// A view that keeps what the model told it.
class RecordingView : public qor::UiView {
public:
  void OnWidgetChanged(QORVidWidget& widget, qor::WidgetChange change) override {
    changes.emplace_back(widget.GetName(), change);
  }
  void OnFrameShown(QORVidFraWindow& frame) override { shown.push_back(frame.GetName()); }
  void OnFrameHidden(QORVidFraWindow& frame) override { hidden.push_back(frame.GetName()); }
  void ShowWarning(const QORUnicodeString& message, const std::string&, const std::string&) override {
    warnings.push_back(message.Utf8());
  }
  void ShowMessageBox(QORVidFraMessageBox& box) override {
    boxes.push_back(box.GetText().Utf8());
    boxOpenWhileShown = qor::OpenFrames().size();
  }

  /// How many changes of `kind` were told for the widget named `name`.
  int CountChanges(const std::string& name, qor::WidgetChange kind) const {
    int count = 0;
    for (const auto& [widget, change] : changes)
      count += widget == name && change == kind;
    return count;
  }

  std::vector<std::pair<std::string, qor::WidgetChange>> changes;
  std::vector<std::string> shown;
  std::vector<std::string> hidden;
  std::vector<std::string> warnings;
  std::vector<std::string> boxes;
  std::size_t boxOpenWhileShown = 0;
};

/// A session on the test resources, in English, with a recording view; at its end every command
/// is ended and no platform object may be left alive.
class FrameworkSession : public ::testing::Test {
protected:
  void SetUp() override {
    qor::Settings().resourceDir = DataDir();
    qor::SetCurrentSessionSettings(&sessionSettings);
    qor::ClearFacts();
    qor::AttachView(&view);
    _liveAtStart = QORLiveObjectCount();
    session = new QORSessionCommand;
  }

  void TearDown() override {
    QORDialogEngine::EndAll();
    qor::FlushDelayedDestruction();
    session->Release();
    qor::AttachView(nullptr);
    qor::SetCurrentSessionSettings(nullptr);
    EXPECT_EQ(QORLiveObjectCount(), _liveAtStart)
        << "objects left: " << ::testing::PrintToString(QORLiveObjectClasses());
  }

  RecordingView view;
  QORSessionCommand* session = nullptr;
  /// English unless a test chooses another locale.
  qor::SessionSettings sessionSettings;

private:
  std::size_t _liveAtStart = 0;
};

} // namespace zundrel_test
