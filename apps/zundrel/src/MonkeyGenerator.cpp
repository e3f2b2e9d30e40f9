// Draws the monkey's steps from what the open panel shows.
#include "MonkeyGenerator.h"

#include "Journal/FrontControls.h"
#include "MonkeyPlayer.h"

#include "Platform/UiModel.h"

#include <algorithm>
#include <utility>

namespace zundrel {
namespace {

// The chances are rolled before an event is drawn, in this order. OK is rolled only while it is
// enabled, and Cancel only when OK did not come up, so with OK enabled a step cancels by chance in
// 96% of 2%, or 1.92% of cases.
constexpr int kOkPercent = 4;
constexpr int kCancelPercent = 2;
constexpr int kFinishAfterTypingPercent = 50;
constexpr int kRefusedOksBeforeCancel = 3;

// Goes depth first and puts a parameter before its own ones: owner A with child b, which holds c,
// gives A/b, then A/b/c. The path is a local copy because the recursion grows the vector, which
// would invalidate a reference into it.
void CollectParameters(const qor::Product& product, const std::string& owner, std::vector<std::string>& paths) {
  for (const std::string& id : product.ChildParameterIds(owner)) {
    const std::string path = owner + "/" + id;
    paths.push_back(path);
    CollectParameters(product, path, paths); // an aggregation's own parameters
  }
}

/// The widgets of `root` a person can use now: shown and enabled, with every widget they lie in.
std::vector<QORVidWidget*> UsableWidgets(QORVidWidget& root) {
  // An explicit stack walks the tree. Children are pushed in reverse so that the first child is
  // popped first, which keeps the result in tree order. A widget that fails the test still has its
  // children visited, since each widget is tested on its own.
  std::vector<QORVidWidget*> usable;
  std::vector<QORVidWidget*> pending{&root};
  while (!pending.empty()) {
    QORVidWidget* widget = pending.back();
    pending.pop_back();
    pending.insert(pending.end(), widget->GetChildren().rbegin(), widget->GetChildren().rend());
    if (IsShown(*widget) && IsUsable(*widget)) usable.push_back(widget);
  }
  return usable;
}

/// The texts the panel shows now: what a person may type again.
std::vector<std::string> ShownTexts(const std::vector<QORVidWidget*>& widgets) {
  // A combo gives each of its lines, not just the current one. An editor gives its one text, even
  // when that is empty.
  std::vector<std::string> texts;
  for (QORVidWidget* widget : widgets) {
    if (auto* combo = ControlAs<QORVidCtlBaseCombo>(widget)) {
      for (const QORUnicodeString& line : combo->GetLines())
        texts.push_back(line.Utf8());
    } else if (auto* editor = ControlAs<QORVidCtlLineEditor>(widget)) {
      texts.push_back(editor->GetDisplayText().Utf8());
    }
  }
  return texts;
}

// False also when no dialog is open or the front one has no OK button, so NextOnPanel can ask
// without checking first.
bool OkEnabled() {
  QORVidFraDialog* dialog = qor::FrontDialog();
  return dialog && (dialog->GetStandardButtons() & QORButtonOK) && dialog->GetButtonEnableFlag(QORButtonOK);
}

} // namespace

// The paths of the objects themselves are not listed, only those of the parameters below them.
std::vector<std::string> ParameterPaths(const qor::Product& product) {
  std::vector<std::string> paths;
  for (const std::string& object : product.ObjectPaths())
    CollectParameters(product, object, paths);
  return paths;
}

// Alternates select and edit until a panel opens. Only the parameter index moves here: the other
// state changes in Played, which must follow each step before Next is called again. The parameter
// list must not be empty.
JournalCommand MonkeyGenerator::Next() {
  if (_panelOpen) return NextOnPanel();
  if (!_selected) {
    const std::string& path = _parameters[_nextParameter];
    // Wraps round, so that three parameters are taken as 0, 1, 2, 0 and so on.
    _nextParameter = (_nextParameter + 1) % _parameters.size();
    return MakeCommand(Verb::Select, {path});
  }
  return MakeCommand(Verb::Edit, {});
}

void MonkeyGenerator::Played(const JournalCommand& command, bool panelOpen) {
  // Kept before it is overwritten: a panel's end shows only as the change from open to closed.
  const bool wasOpen = _panelOpen;
  _panelOpen = panelOpen;
  if (command.verb == Verb::Select) {
    _selected = true;
    return;
  }
  if (command.verb == Verb::Edit) {
    // An edit uses up its selection whether or not a panel opened, so a parameter without a panel
    // is passed over for the next one.
    _selected = false;
    ++_withoutPanel;
    if (!panelOpen) return;
    _withoutPanel = 0;
    ++_panels;
    _events = 0;
    // Each panel draws its own length, from 5 to 60 events. After that NextOnPanel tries to end
    // it.
    _lifetime = static_cast<int>(_dice.Between(5, 60));
    _refusedOks = 0;
    return;
  }
  ++_events;
  // The kind is the first word of the command's text. For a command without arguments, such as ok,
  // find gives npos and substr takes the whole text.
  ++_eventCounts[command.text.substr(0, command.text.find(' '))];
  if (command.verb == Verb::Type) _lastTyped = command.arguments[0];
  // A panel still open after an OK means that the OK was refused. Past this test the panel has
  // just closed, and any verb but Ok counts as a cancel.
  if (!wasOpen || panelOpen) {
    if (command.verb == Verb::Ok) ++_refusedOks;
    return;
  }
  (command.verb == Verb::Ok ? _accepted : _cancelled) += 1;
}

std::string MonkeyGenerator::EventCounts() const {
  // The map hands the kinds over in alphabetical order and the sort is stable, so kinds with equal
  // counts stay alphabetical.
  std::vector<std::pair<std::string, int>> counts(_eventCounts.begin(), _eventCounts.end());
  std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  std::string listed;
  for (const auto& [verb, count] : counts)
    listed += (listed.empty() ? "" : ", ") + verb + " " + std::to_string(count);
  return listed;
}

// Must run only while a panel is open, as the front dialog is used unchecked. The order of the
// tests matters: a tired panel ends by OK when it is enabled, else by Cancel. Each roll also
// advances the dice, so moving one changes every later step of the same seed.
JournalCommand MonkeyGenerator::NextOnPanel() {
  const bool tired = _events >= _lifetime;
  if (_refusedOks >= kRefusedOksBeforeCancel) return MakeCommand(Verb::Cancel, {});
  if (OkEnabled() && (tired || _dice.Percent(kOkPercent))) return MakeCommand(Verb::Ok, {});
  if (tired || _dice.Percent(kCancelPercent)) return MakeCommand(Verb::Cancel, {});

  QORVidFraDialog* dialog = qor::FrontDialog();
  QORVidWidget* root = dialog->GetApplicativeWidget() ? dialog->GetApplicativeWidget() : dialog;
  const std::vector<QORVidWidget*> widgets = UsableWidgets(*root);
  if (!_lastTyped.empty() && _dice.Percent(kFinishAfterTypingPercent)) {
    // The name is taken out before the search, so one typing leads to at most one such finish. If
    // the editor is no longer usable, a random event is drawn instead.
    const std::string typed = std::exchange(_lastTyped, std::string());
    for (QORVidWidget* widget : widgets)
      if (widget->GetName() == typed) return MakeCommand(Verb::Finish, {typed});
  }
  _lastTyped.clear();

  // The event is drawn first, the typed text only for a Type.
  struct Choice {
    Verb verb;
    std::string control;
  };
  // A widget's weight is the number of its entries. One editor, one check box, one button and one
  // filled combo give 3 + 1 + 4 + 3 = 11 entries, so typing has 2 chances in 11 and the click 4.
  std::vector<Choice> choices;
  for (QORVidWidget* widget : widgets) {
    const std::string name = widget->GetName();
    switch (qor::KindOf(*widget)) {
    // Typing is what people do most; buttons and combos are few, and drawn more often each, so
    // that the value lists are edited as often as the fields.
    case qor::WidgetKind::LineEditor:
      choices.insert(choices.end(), 2, Choice{Verb::Type, name});
      choices.push_back({Verb::Finish, name});
      break;
    case qor::WidgetKind::CheckBox:
      choices.push_back({ControlAs<QORVidCtlButton>(widget)->GetCheckState() != 0 ? Verb::Untick : Verb::Tick, name});
      break;
    case qor::WidgetKind::Button:
      choices.insert(choices.end(), 4, Choice{Verb::Click, name});
      break;
    case qor::WidgetKind::Combo:
      // An empty combo is left out because Below(0) answers 0, which would name a line that does
      // not exist.
      if (ControlAs<QORVidCtlBaseCombo>(widget)->GetLineCount() > 0)
        choices.insert(choices.end(), 3, Choice{Verb::Choose, name});
      break;
    default:
      break;
    }
  }
  if (choices.empty()) return MakeCommand(Verb::Cancel, {});
  const Choice& choice = choices[_dice.Below(choices.size())];
  if (choice.verb == Verb::Type) {
    return MakeCommand(Verb::Type, {choice.control, RandomEntryText(_dice, ShownTexts(widgets))});
  }
  if (choice.verb == Verb::Choose) {
    // A choice holds only the control's name, so the combo is looked up again to learn how many
    // lines it has.
    auto* combo = ControlAs<QORVidCtlBaseCombo>(qor::FindWidget(*root, choice.control));
    return MakeCommand(Verb::Choose, {choice.control, std::to_string(_dice.Below(combo->GetLineCount()))});
  }
  return MakeCommand(choice.verb, {choice.control});
}

} // namespace zundrel
