// The frames of the UI model as a page draws them: a view of the model, the third beside the
// journal runner's and the studio's, that describes each frame a command shows (its controls by
// name, their texts, states and the style's groups and rows) as JSON, and then what changed in it,
// so that the page draws the module's own panel and keeps it in step. Warnings and message boxes
// return at once, as in a replay: the page shows them, and nothing on the server waits for a person.
#pragma once

#include "Platform/UiModel.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace zundrel::web {

class PanelView final : public qor::UiView {
public:
  void OnWidgetChanged(QORVidWidget& widget, qor::WidgetChange change) override;
  void OnFrameShown(QORVidFraWindow& frame) override;
  void OnFrameHidden(QORVidFraWindow& frame) override;
  void ShowWarning(const QORUnicodeString& message, const std::string& title, const std::string& style) override;
  void ShowMessageBox(QORVidFraMessageBox& box) override;

  /// The control the event being made is on ("" for none): a warning it causes names it, so that
  /// the page marks the entry that was refused.
  void SetActing(std::string control) { _acting = std::move(control); }

  /// What changed since the last call (call on the platform's thread, with the session current):
  /// {frames: each frame shown or rebuilt since, whole; widgets: the others' changed controls;
  /// hidden: the ids of frames no longer shown; warnings: [{text, title, control}]; messages:
  /// [{icon, title, text}]; front: the id of the front-most frame, or 0}.
  nlohmann::json TakeChanges();
  /// True while a frame is shown.
  bool HasFrames() const { return !_shown.empty(); }

private:
  int IdOf(const QORVidWidget& widget);
  /// The frame `widget` lies in, when it is shown; else null.
  QORVidFraWindow* ShownFrameOf(const QORVidWidget& widget) const;
  nlohmann::json Describe(QORVidWidget& widget, bool whole);
  nlohmann::json DescribeFrame(QORVidFraWindow& frame);
  nlohmann::json DescribeGroups(QORVidCtl& control);

  std::unordered_map<const QORVidWidget*, int> _ids;
  int _nextId = 1;
  /// Frames shown, the front-most last.
  std::vector<QORVidFraWindow*> _shown;
  std::set<const QORVidFraWindow*> _rebuilt;
  std::set<QORVidWidget*> _changed;
  std::vector<int> _hidden;
  nlohmann::json _warnings = nlohmann::json::array();
  nlohmann::json _messages = nlohmann::json::array();
  std::string _acting;
};

} // namespace zundrel::web
