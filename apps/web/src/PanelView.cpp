// The UI model's frames described for the page, and what changed in them since the page was told.
#include "PanelView.h"

#include "Framework/QORCatalog.h"

#include <algorithm>

namespace zundrel::web {

namespace {

using nlohmann::json;

/// The catalog of the fields' tooltips, keyed by control name (the studio's too).
constexpr const char* kTipsCatalog = "ZundrelStudioTips";

std::string Text(const QORUnicodeString& text) {
  return text.Utf8();
}

// The rows of a group: the style's own, or, when it gives none, a row started by each label (a
// caption and the controls it names), as the studio lays them out.
std::vector<std::vector<std::string>> RowsOf(const qor::StyleGroup& group, QORVidCtl& control) {
  // Rows the style gives are used as they stand. Otherwise the flat list is cut at its labels:
  // widgets L1, E1, E2, L2, E3 with L1 and L2 labels become the rows [L1, E1, E2] and [L2, E3].
  if (!group.rows.empty()) return group.rows;
  std::vector<std::vector<std::string>> rows;
  for (const std::string& name : group.widgets) {
    QORVidWidget* widget = qor::FindWidget(control, name);
    // The first name opens a row even when it is no label, so `rows.back()` below always has a row
    // to add to. A name that finds no widget stays in the current row, and DescribeGroups passes
    // over it.
    const bool startsRow = rows.empty() || (widget && qor::KindOf(*widget) == qor::WidgetKind::Label);
    if (startsRow) rows.emplace_back();
    rows.back().push_back(name);
  }
  return rows;
}

// A caption that names no label of the group is a catalog key: "CATALOG/KEY", or a key of the
// catalog named after the styled control's class.
std::string CaptionText(const QORVidCtl& control, const std::string& captionKey) {
  // Only the first slash splits, so "A/B/C" asks catalog "A" for the key "B/C".
  const std::size_t slash = captionKey.find('/');
  if (slash != std::string::npos)
    return Text(QORMsgCatalog::BuildMessage(captionKey.substr(0, slash).c_str(), captionKey.substr(slash + 1).c_str()));
  return Text(QORMsgCatalog::BuildMessage(control.IsA(), captionKey.c_str()));
}

// The words the page knows the standard buttons by. Any other value, such as a dialog without an
// escape button, gives "".
const char* ButtonWord(int button) {
  switch (button) {
  case QORButtonOK:
    return "ok";
  case QORButtonCancel:
    return "cancel";
  case QORButtonClose:
    return "close";
  default:
    return "";
  }
}

} // namespace

int PanelView::IdOf(const QORVidWidget& widget) {
  // emplace adds an entry only when the widget has none, so a widget keeps its number for as long
  // as it lives. Numbers start at 1 and are not used again: a new widget at a destroyed one's
  // address gets a fresh id, and 0 stays free to mean no frame.
  const auto [entry, added] = _ids.emplace(&widget, _nextId);
  if (added) ++_nextId;
  return entry->second;
}

QORVidFraWindow* PanelView::ShownFrameOf(const QORVidWidget& widget) const {
  // Climbs to the widget without a parent and looks for it among the shown frames. A frame passed
  // in is its own top, so it finds itself.
  const QORVidWidget* top = &widget;
  while (top->GetParentWidget())
    top = top->GetParentWidget();
  const auto shown = std::find(_shown.begin(), _shown.end(), top);
  return shown == _shown.end() ? nullptr : *shown;
}

void PanelView::OnWidgetChanged(QORVidWidget& widget, qor::WidgetChange change) {
  if (change == qor::WidgetChange::Destroyed) {
    // Only the base widget may be read now: whatever held it is drawn again whole.
    _ids.erase(&widget);
    _changed.erase(&widget);
    // The pointer serves only as a key from here on. A destroyed frame must leave both
    // collections, or TakeChanges would describe a dead object.
    if (const auto shown = std::find(_shown.begin(), _shown.end(), &widget); shown != _shown.end()) {
      _shown.erase(shown);
      _rebuilt.erase(static_cast<const QORVidFraWindow*>(&widget));
    }
    // Which frame held the widget can no longer be asked, as that would mean climbing its parents,
    // so every frame still shown is sent whole again.
    _rebuilt.insert(_shown.begin(), _shown.end());
    return;
  }
  QORVidFraWindow* frame = ShownFrameOf(widget);
  // Changes outside the shown frames need no record, since OnFrameShown sends the frame whole when
  // it appears.
  if (!frame) return;
  // A change to the structure, or to the frame itself, cannot be told by describing one control
  // without its contents: title, buttons, groups and rows are written only when the frame is
  // described whole.
  const bool structural = change == qor::WidgetChange::Created || change == qor::WidgetChange::Layout ||
                          change == qor::WidgetChange::Title || change == qor::WidgetChange::Buttons ||
                          &widget == frame;
  if (structural)
    _rebuilt.insert(frame);
  else
    _changed.insert(&widget);
}

void PanelView::OnFrameShown(QORVidFraWindow& frame) {
  // Message boxes come through ShowMessageBox, and never wait.
  if (qor::KindOf(frame) == qor::WidgetKind::MessageBox) return;
  // A frame shown again moves to the end, the front-most place, and is not listed twice.
  std::erase(_shown, &frame);
  _shown.push_back(&frame);
  _rebuilt.insert(&frame);
  // Hidden and shown again between two answers, the frame must not be reported as gone while it is
  // also sent whole.
  std::erase(_hidden, IdOf(frame));
}

void PanelView::OnFrameHidden(QORVidFraWindow& frame) {
  const auto shown = std::find(_shown.begin(), _shown.end(), &frame);
  // Frames that never entered `_shown`, message boxes among them, are ignored here, so the page
  // gets no id for them.
  if (shown == _shown.end()) return;
  _shown.erase(shown);
  _rebuilt.erase(&frame);
  _hidden.push_back(IdOf(frame));
}

void PanelView::ShowWarning(const QORUnicodeString& message, const std::string& title, const std::string&) {
  _warnings.push_back(json{{"text", Text(message)}, {"title", title}, {"control", _acting}});
}

void PanelView::ShowMessageBox(QORVidFraMessageBox& box) {
  // The texts are copied now and no pointer to the box is kept, so it may go away before the next
  // TakeChanges.
  _messages.push_back(json{
      {"icon", static_cast<int>(box.GetActionIcon())}, {"title", Text(box.GetTitle())}, {"text", Text(box.GetText())}});
}

// `whole` adds what is inside the widget and its tip, for a frame drawn afresh. Without it only
// the widget's own state is written: the changes of its children are recorded under the children
// themselves. The casts below rely on KindOf having named the matching class.
json PanelView::Describe(QORVidWidget& widget, bool whole) {
  json described{{"id", IdOf(widget)},
                 {"name", widget.GetName()},
                 {"visible", widget.GetVisibleFlag()},
                 {"enabled", widget.GetEnableFlag()}};
  const qor::WidgetKind kind = qor::KindOf(widget);
  switch (kind) {
  case qor::WidgetKind::LineEditor: {
    auto& editor = static_cast<QORVidCtlLineEditor&>(widget);
    described["kind"] = "editor";
    described["text"] = Text(editor.GetDisplayText());
    described["maxLength"] = editor.GetMaxLength();
    break;
  }
  case qor::WidgetKind::CheckBox: {
    auto& box = static_cast<QORVidCtlButton&>(widget);
    described["kind"] = "check";
    described["label"] = Text(box.GetLabel());
    // Any state but 0 counts as checked.
    described["checked"] = box.GetCheckState() != 0;
    break;
  }
  case qor::WidgetKind::Button:
    described["kind"] = "button";
    described["label"] = Text(static_cast<QORVidCtlButton&>(widget).GetLabel());
    break;
  case qor::WidgetKind::Combo: {
    auto& combo = static_cast<QORVidCtlBaseCombo&>(widget);
    described["kind"] = "combo";
    json lines = json::array();
    for (const QORUnicodeString& line : combo.GetLines())
      lines.push_back(Text(line));
    described["lines"] = std::move(lines);
    described["selected"] = combo.GetSelectedIndex();
    break;
  }
  case qor::WidgetKind::Label:
    described["kind"] = "label";
    described["text"] = Text(static_cast<QORVidGPLabel&>(widget).GetText());
    break;
  case qor::WidgetKind::Control:
    described["kind"] = "control";
    if (whole) described["groups"] = DescribeGroups(static_cast<QORVidCtl&>(widget));
    break;
  default:
    described["kind"] = "box";
    if (whole) {
      json children = json::array();
      for (QORVidWidget* child : widget.GetChildren())
        children.push_back(Describe(*child, true));
      described["children"] = std::move(children);
    }
    break;
  }
  const bool field = kind == qor::WidgetKind::LineEditor || kind == qor::WidgetKind::CheckBox ||
                     kind == qor::WidgetKind::Button || kind == qor::WidgetKind::Combo;
  if (field && whole) {
    const std::string tip = Text(QORMsgCatalog::BuildMessage(kTipsCatalog, widget.GetName()));
    if (!tip.empty()) described["tip"] = tip;
  }
  return described;
}

json PanelView::DescribeGroups(QORVidCtl& control) {
  json groups = json::array();
  // Collects what the groups have shown, so that the last step can find the children they left
  // out.
  std::set<const QORVidWidget*> placed;
  for (const qor::StyleGroup& group : qor::StyleLayout(control)) {
    json described{{"id", group.id}};
    // The caption key is tried first as the name of a widget, and only when that gives no label is
    // it looked up in the message catalogs.
    QORVidWidget* caption = group.captionKey.empty() ? nullptr : qor::FindWidget(control, group.captionKey);
    if (caption && qor::KindOf(*caption) == qor::WidgetKind::Label) {
      // A label that captions the group: its changes come as the label's.
      described["caption"] = Text(static_cast<QORVidGPLabel*>(caption)->GetText());
      described["captionId"] = IdOf(*caption);
      placed.insert(caption);
    } else if (!group.captionKey.empty()) {
      described["caption"] = CaptionText(control, group.captionKey);
    }
    json rows = json::array();
    for (const std::vector<std::string>& row : RowsOf(group, control)) {
      json cells = json::array();
      for (const std::string& name : row) {
        QORVidWidget* child = qor::FindWidget(control, name);
        // The caption was written with the group, so it is not drawn a second time in a row. Names
        // the control does not have are skipped.
        if (!child || child == caption) continue;
        cells.push_back(Describe(*child, true));
        placed.insert(child);
      }
      // A row left empty is dropped: a row holding only the group's caption gives no cells.
      if (!cells.empty()) rows.push_back(std::move(cells));
    }
    described["rows"] = std::move(rows);
    groups.push_back(std::move(described));
  }
  // Children that no group names still show, after the groups.
  json others = json::array();
  // Each leftover child gets a row of its own, in a last group whose id is "".
  for (QORVidWidget* child : control.GetChildren())
    if (!placed.count(child)) others.push_back(json::array({Describe(*child, true)}));
  if (!others.empty()) groups.push_back(json{{"id", ""}, {"rows", std::move(others)}});
  return groups;
}

json PanelView::DescribeFrame(QORVidFraWindow& frame) {
  json described{{"id", IdOf(frame)},
                 {"name", frame.GetName()},
                 {"kind", qor::KindOf(frame) == qor::WidgetKind::Dialog ? "dialog" : "frame"},
                 {"title", Text(frame.GetTitle())},
                 {"closeButton", frame.GetCloseButtonFlag()},
                 {"compact", frame.GetCompactFlag()}};
  if (qor::KindOf(frame) == qor::WidgetKind::Dialog) {
    auto& dialog = static_cast<QORVidFraDialog&>(frame);
    json buttons = json::array();
    for (const int button : {QORButtonOK, QORButtonCancel, QORButtonClose}) {
      // The standard buttons are bits of one number. Those the dialog has are listed in the order
      // OK, Cancel, Close.
      if (!(dialog.GetStandardButtons() & button)) continue;
      buttons.push_back(json{{"button", ButtonWord(button)},
                             {"enabled", dialog.GetButtonEnableFlag(button)},
                             {"default", dialog.GetDefaultButton() == button}});
    }
    described["buttons"] = std::move(buttons);
    described["escape"] = ButtonWord(dialog.GetEscapeButton());
  }
  json content = json::array();
  // An applicative widget stands for the frame's whole content; the direct children are described
  // only when there is none.
  if (QORVidWidget* applicative = frame.GetApplicativeWidget())
    content.push_back(Describe(*applicative, true));
  else
    for (QORVidWidget* child : frame.GetChildren())
      content.push_back(Describe(*child, true));
  described["content"] = std::move(content);
  return described;
}

json PanelView::TakeChanges() {
  json frames = json::array();
  // Frames go out in the order of `_shown`, back to front, so the page can stack them as they
  // come.
  for (QORVidFraWindow* frame : _shown)
    if (_rebuilt.count(frame)) frames.push_back(DescribeFrame(*frame));
  json widgets = json::array();
  for (QORVidWidget* widget : _changed) {
    const QORVidFraWindow* frame = ShownFrameOf(*widget);
    // A control is sent alone only if its frame is still shown and is not already sent whole
    // above. This also drops the changes of a frame that was hidden after they were recorded.
    if (frame && !_rebuilt.count(frame)) widgets.push_back(Describe(*widget, false));
  }
  // The front frame's id comes from `_shown`, which is not cleared: it is the lasting state, while
  // the other collections hold only what happened since the last call.
  json changes{{"frames", std::move(frames)},
               {"widgets", std::move(widgets)},
               {"hidden", _hidden},
               {"warnings", std::move(_warnings)},
               {"messages", std::move(_messages)},
               {"front", _shown.empty() ? 0 : IdOf(*_shown.back())}};
  _rebuilt.clear();
  _changed.clear();
  _hidden.clear();
  // Moving from these two left them null, so they are made arrays again; otherwise an answer
  // without warnings would carry null and not [].
  _warnings = json::array();
  _messages = json::array();
  return changes;
}

} // namespace zundrel::web
