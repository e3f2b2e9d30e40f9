// Edits a parameter's value, title or description from the table, through the module.
#include "InPlaceEditor.h"

#include "ParameterExchange.h"
#include "QtUiView.h"
#include "StudioController.h"

#include "Journal/FrontControls.h"
#include "Journal/JournalSyntax.h"
#include "Journal/UserEvents.h"

#include <QStringList>

#include <optional>
#include <vector>

namespace studio {

namespace {

UserEvent EventOf(const std::string& verb, const std::vector<std::string>& arguments) {
  if (verb == "type") return UserEvent{UserEventKind::Type, arguments[0], arguments[1], -1};
  if (verb == "finish") return UserEvent{UserEventKind::Finish, arguments[0], {}, -1};
  if (verb == "choose") return UserEvent{UserEventKind::Choose, arguments[0], {}, std::stoi(arguments[1])};
  if (verb == "ok") return UserEvent{UserEventKind::Accept, {}, {}, -1};
  return UserEvent{UserEventKind::Reject, {}, {}, -1};
}

zundrel::Verb VerbOf(const std::string& verb) {
  if (verb == "type") return zundrel::Verb::Type;
  if (verb == "finish") return zundrel::Verb::Finish;
  if (verb == "choose") return zundrel::Verb::Choose;
  if (verb == "ok") return zundrel::Verb::Ok;
  return zundrel::Verb::Cancel;
}

/// Whether the front-most panel offers `control` to a person: there, shown and enabled.
bool Offers(const std::string& control) {
  std::string why;
  QORVidWidget* widget = zundrel::FindFrontControl(control, why);
  return widget && zundrel::IsShown(*widget) && zundrel::IsUsable(*widget);
}

/// The lines and the selected line of the front-most panel's list `control`, when it offers one.
struct OfferedList {
  std::vector<std::string> lines;
  int selected = -1;
};
std::optional<OfferedList> OffersList(const std::string& control) {
  if (!Offers(control)) return std::nullopt;
  std::string why;
  auto* combo = zundrel::ControlAs<QORVidCtlBaseCombo>(zundrel::FindFrontControl(control, why));
  if (!combo) return std::nullopt;
  OfferedList list;
  for (const QORUnicodeString& line : combo->GetLines())
    list.lines.push_back(line.Utf8());
  list.selected = combo->GetSelectedIndex();
  return list;
}

QString Warnings(const RecordingPresenter& presenter) {
  QStringList texts;
  for (const RecordingPresenter::Shown& shown : presenter.GetShown())
    texts << (shown.warning || shown.title.isEmpty() ? shown.text : shown.title + QStringLiteral(": ") + shown.text);
  return texts.join(QStringLiteral(" "));
}

/// Lets go of the held frames when it goes, whatever happened.
class FrameHold {
public:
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

InPlaceEditor::InPlaceEditor(StudioController& controller, QtUiView& view) : _controller(controller), _view(view) {}

const char* InPlaceEditor::ControlOf(InPlaceField field) {
  switch (field) {
  case InPlaceField::Value:
    return "PlmParamValueEditor";
  case InPlaceField::Title:
    return "PlmParamTitleEditor";
  case InPlaceField::Description:
    return "PlmParamDescriptionEditor";
  }
  return "";
}

std::string InPlaceEditor::Make(const std::string& verb, const std::vector<std::string>& arguments) {
  zundrel::JournalCommand command;
  command.verb = VerbOf(verb);
  command.arguments = arguments;
  const std::string refused = zundrel::MakeUserEvent(command);
  if (!refused.empty()) return refused;
  _controller.OnUserEvent(EventOf(verb, arguments));
  return std::string();
}

void InPlaceEditor::CancelRunning() {
  if (!_controller.Session().IsCommandRunning()) return;
  if (Make("cancel", {}).empty() && !_controller.Session().IsCommandRunning()) return;
  // A panel that refuses Cancel still goes: the studio does not leave a hidden command running.
  _controller.Session().EndCommands();
  _controller.FollowCommand();
}

std::optional<InPlaceEditor::ValueList> InPlaceEditor::ValueListOf(const std::string& path) const {
  const qor::Product* product = _controller.Session().GetProduct();
  QORBaseUnknown* node = product ? product->Find(path) : nullptr;
  if (!node) return std::nullopt;
  ValueList list;
  list.current = SummarizeNode(*product, node);
  // A list of several values is set in the panel, line by line.
  if (list.current.valueMode == 2) return std::nullopt;
  list.control = list.current.boolean ? "BooleanCombo" : "AuthValuesCombo";
  if (!list.current.boolean && list.current.authorizedCount < 0) return std::nullopt;
  std::optional<OfferedList> shown = OffersList(list.control);
  if (!shown) return std::nullopt;
  list.lines = std::move(shown->lines);
  list.selected = shown->selected;
  if (list.current.numeric) list.authorized = AuthorizedNumbers(node);
  return list;
}

InPlaceOutcome InPlaceEditor::Apply(const std::string& path, InPlaceField field, const QString& text,
                                    WhenNotInPlace policy) {
  using Result = InPlaceOutcome::Result;
  StudioSession& session = _controller.Session();
  if (!session.HasProduct()) return {Result::NotRun, tr("No product is open.")};
  if (session.IsCommandRunning()) return {Result::NotRun, tr("A command is already running.")};
  const std::string missing = _controller.Select({path});
  if (!missing.empty()) return {Result::NotRun, QString::fromStdString(missing)};

  _held.Clear();
  FrameHold hold(_view, _held);
  if (_controller.Edit().result != StartResult::Started) return {Result::NotRun, _controller.GetStatus()};
  auto refuse = [&](const QString& why) {
    CancelRunning();
    return InPlaceOutcome{Result::Refused, why};
  };
  const std::string control = ControlOf(field);
  if (Offers(control)) {
    if (std::string refused = Make("type", {control, text.toStdString()}); !refused.empty())
      return refuse(QString::fromStdString(refused));
    if (std::string refused = Make("finish", {control}); !refused.empty())
      return refuse(QString::fromStdString(refused));
  } else if (std::optional<ValueList> list = field == InPlaceField::Value ? ValueListOf(path) : std::nullopt) {
    // A value set by a list (a Boolean, one of authorized values): the line that sets it is chosen.
    const int line = LineForValue(list->current, text.toStdString(), list->lines, list->selected, list->authorized);
    if (line < 0) {
      QStringList lines;
      for (const std::string& shown : list->lines)
        lines << QString::fromStdString(shown);
      return refuse(tr("\"%1\" is not one of: %2").arg(text, lines.join(QStringLiteral(", "))));
    }
    if (std::string refused = Make("choose", {list->control, std::to_string(line)}); !refused.empty())
      return refuse(QString::fromStdString(refused));
  } else {
    if (policy == WhenNotInPlace::OpenPanel) {
      hold.RevealOnRelease();
      return {Result::InPanel, {}};
    }
    CancelRunning();
    return {Result::Refused, tr("this field is edited in the panel")};
  }
  if (!_held.GetShown().empty()) return refuse(Warnings(_held));
  if (std::string refused = Make("ok", {}); !refused.empty()) return refuse(QString::fromStdString(refused));
  // A panel that warns on OK stays open: the command is cancelled, as a person would.
  if (session.IsCommandRunning()) {
    const QString why = Warnings(_held);
    return refuse(why.isEmpty() ? tr("the panel did not take it") : why);
  }
  return {_controller.LastCommandChangedModel() ? Result::Applied : Result::Unchanged, Warnings(_held)};
}

} // namespace studio
