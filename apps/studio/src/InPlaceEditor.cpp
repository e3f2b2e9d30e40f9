// Edits a parameter's value, title or description from the table, through the module.
#include "InPlaceEditor.h"

#include "QtUiView.h"
#include "StudioController.h"

#include <QCoreApplication>

namespace studio {

namespace {

// Turns a journal command into the event the view would have sent for it. Type and Choose need two
// arguments and Finish one: they are read without a check. A Choose with "2" as its second
// argument gives index 2, the other kinds carry -1. A verb without a case here becomes Reject.
UserEvent EventOf(const zundrel::JournalCommand& command) {
  const std::vector<std::string>& arguments = command.arguments;
  switch (command.verb) {
  case zundrel::Verb::Type:
    return UserEvent{UserEventKind::Type, arguments[0], arguments[1], -1};
  case zundrel::Verb::Finish:
    return UserEvent{UserEventKind::Finish, arguments[0], {}, -1};
  case zundrel::Verb::Choose:
    return UserEvent{UserEventKind::Choose, arguments[0], {}, std::stoi(arguments[1])};
  case zundrel::Verb::Ok:
    return UserEvent{UserEventKind::Accept, {}, {}, -1};
  default:
    return UserEvent{UserEventKind::Reject, {}, {}, -1};
  }
}

/// Lets go of the held frames when it goes, whatever happened.
class FrameHold {
public:
  // The frames go to `presenter` from here until the destructor, which also runs when the edit
  // throws.
  FrameHold(QtUiView& view, MessagePresenter& presenter) : _view(view) { _view.HoldFrames(presenter); }
  ~FrameHold() { _view.ReleaseFrames(_reveal); }
  FrameHold(const FrameHold&) = delete;
  FrameHold& operator=(const FrameHold&) = delete;
  void RevealOnRelease() { _reveal = true; }

private:
  QtUiView& _view;
  bool _reveal = false;
};

} // namespace

/// The studio's session as the panel edit sees it: the controller selects, starts the command
/// and hears of every event, as when a person does the same.
class InPlaceEditor::Host final : public zundrel::PanelHost {
public:
  explicit Host(StudioController& controller) : _controller(controller) {}

  const qor::Product* Product() const override { return _controller.Session().GetProduct(); }
  std::string Select(const std::string& path) override { return _controller.Select({path}); }
  zundrel::ExchangeText StartEdit() override {
    // An empty text means the edit started. Otherwise the controller's status is the reason,
    // passed under the bare pattern "%1" so that it is shown as it stands.
    if (_controller.Edit().result == StartResult::Started) return {};
    return {"%1", {_controller.GetStatus().toStdString()}};
  }
  void EventMade(const zundrel::JournalCommand& event) override { _controller.OnUserEvent(EventOf(event)); }
  void EndCommands() override {
    // The session ends its commands first; the controller then follows the state that leaves.
    _controller.Session().EndCommands();
    _controller.FollowCommand();
  }
  bool LastCommandChangedProduct() override { return _controller.LastCommandChangedModel(); }
  zundrel::ExchangeText SetFormula(const std::string& path, const std::string& text) override {
    qor::FormulaRefusal refusal;
    if (_controller.SetFormula(path, text, refusal)) return {};
    return {"%1", {refusal.message}};
  }

private:
  StudioController& _controller;
};

QString Translated(const zundrel::ExchangeText& text) {
  if (text.IsEmpty()) return QString();
  // Only the pattern is translated. The values, such as messages already made, are filled in
  // afterwards and stay as they are.
  const QByteArray pattern = QCoreApplication::translate("zundrel::ExchangeText", text.pattern.c_str()).toUtf8();
  return QString::fromStdString(zundrel::FillPattern(pattern.toStdString(), text.values));
}

InPlaceEditor::InPlaceEditor(StudioController& controller, QtUiView& view) : _controller(controller), _view(view) {}

InPlaceOutcome InPlaceEditor::Apply(const std::string& path, InPlaceField field, const QString& text,
                                    WhenNotInPlace policy) {
  // The presenter is shared by all edits, so what the last one recorded is dropped before frames
  // are held again.
  _held.Clear();
  FrameHold hold(_view, _held);
  Host host(_controller);
  const zundrel::PanelOutcome outcome = zundrel::EditThroughPanel(host, path, field, text.toStdString(), policy);
  // The panel is revealed only when the edit was left open in it; for every other outcome the hold
  // ends without revealing it.
  if (outcome.result == InPlaceOutcome::Result::InPanel) hold.RevealOnRelease();
  return {outcome.result, Translated(outcome.why)};
}

void InPlaceEditor::Try(std::vector<zundrel::PlannedEdit>& edits) {
  _held.Clear();
  FrameHold hold(_view, _held);
  Host host(_controller);
  // The trial encloses all the edits, not each one, and ends before the frames are released on
  // return.
  _controller.BeginTrial();
  zundrel::TryEdits(host, edits);
  _controller.EndTrial();
}

zundrel::AppliedEdits InPlaceEditor::ApplyAsOneStep(const std::vector<zundrel::PlannedEdit>& edits,
                                                    const QString& label) {
  _held.Clear();
  FrameHold hold(_view, _held);
  Host host(_controller);
  // A copy, because the edits select parameters through the host as they go. It is put back once
  // the step is closed, so the user finds the selection as it was.
  const std::vector<std::string> selection = _controller.Session().GetSelection();
  _controller.BeginStep(label);
  zundrel::AppliedEdits applied = zundrel::ApplyEdits(host, edits);
  _controller.EndStep();
  _controller.Select(selection);
  return applied;
}

} // namespace studio
