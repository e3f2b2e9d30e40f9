// Sets a parameter's field through the module's edit panel, as a person would.
#include "Exchange/PanelEdit.h"

#include "Exchange/ParameterSummary.h"

#include "Journal/FrontControls.h"
#include "Journal/UserEvents.h"

#include "Platform/DialogEngine.h"
#include "Platform/Facts.h"

#include <optional>

namespace zundrel {

namespace {

bool IsCommandRunning() {
  return !QORDialogEngine::Running().empty();
}

/// Whether the front-most panel offers `control` to a person: there, shown and enabled.
bool Offers(const std::string& control) {
  std::string why;
  QORVidWidget* widget = FindFrontControl(control, why);
  return widget && IsShown(*widget) && IsUsable(*widget);
}

/// The list of the running panel that sets a parameter's value (a Boolean's, the authorized
/// values'), with what the parameter holds.
struct ValueList {
  ParameterSummary current;
  std::string control;
  /// The lines the list shows, and the one selected (-1 for none).
  std::vector<std::string> lines;
  int selected = -1;
  std::vector<double> authorized;
};

/// The list that sets the value of the parameter at `path` in the running panel; none when the
/// panel does not set it by a list, or does not offer that list.
std::optional<ValueList> ValueListOf(const qor::Product& product, const std::string& path) {
  QORBaseUnknown* node = product.Find(path);
  if (!node) return std::nullopt;
  ValueList list;
  list.current = SummarizeNode(product, node);
  // A list of several values is set in the panel, line by line.
  if (list.current.valueMode == 2) return std::nullopt;
  list.control = list.current.boolean ? "BooleanCombo" : "AuthValuesCombo";
  if (!list.current.boolean && list.current.authorizedCount < 0) return std::nullopt;
  if (!Offers(list.control)) return std::nullopt;
  std::string why;
  auto* combo = ControlAs<QORVidCtlBaseCombo>(FindFrontControl(list.control, why));
  if (!combo) return std::nullopt;
  for (const QORUnicodeString& line : combo->GetLines())
    list.lines.push_back(line.Utf8());
  list.selected = combo->GetSelectedIndex();
  if (list.current.numeric) list.authorized = AuthorizedNumbers(node);
  return list;
}

std::string Joined(const std::vector<std::string>& texts, const char* separator) {
  std::string joined;
  for (const std::string& text : texts)
    joined += (joined.empty() ? "" : separator) + text;
  return joined;
}

/// The warnings and messages the platform showed since fact `first`, as one text ("" for none): a
/// message box with its title.
std::string ShownSince(std::size_t first) {
  std::vector<std::string> texts;
  for (const qor::Fact& fact : qor::FactsSince(first)) {
    if (fact.kind == qor::FactKind::Warning) texts.push_back(fact.text);
    if (fact.kind == qor::FactKind::MessageBox)
      texts.push_back(fact.title.empty() ? fact.text : fact.title + ": " + fact.text);
  }
  return Joined(texts, " ");
}

ExchangeText Said(const std::string& text) {
  return {"%1", {text}};
}

/// One user event on the front-most panel, made as a journal makes it and told to the host; ""
/// when it was made, else why not.
std::string Make(PanelHost& host, Verb verb, std::vector<std::string> arguments) {
  JournalCommand command;
  command.verb = verb;
  command.arguments = std::move(arguments);
  const std::string refused = MakeUserEvent(command);
  if (refused.empty()) host.EventMade(command);
  return refused;
}

void CancelRunning(PanelHost& host) {
  if (!IsCommandRunning()) return;
  if (Make(host, Verb::Cancel, {}).empty() && !IsCommandRunning()) return;
  // A panel that refuses Cancel still goes: no command is left running out of sight.
  host.EndCommands();
}

} // namespace

const char* PanelControlOf(InPlaceField field) {
  switch (field) {
  case InPlaceField::Value:
    return "PlmParamValueEditor";
  case InPlaceField::Title:
    return "PlmParamTitleEditor";
  case InPlaceField::Description:
    return "PlmParamDescriptionEditor";
  case InPlaceField::Formula:
    break;
  }
  return "";
}

PanelOutcome EditThroughPanel(PanelHost& host, const std::string& path, InPlaceField field, const std::string& text,
                              WhenNotInPlace policy) {
  using Result = PanelOutcome::Result;
  const qor::Product* product = host.Product();
  if (!product) return {Result::NotRun, {QT_TRANSLATE_NOOP("zundrel::ExchangeText", "No product is open."), {}}};
  if (IsCommandRunning())
    return {Result::NotRun, {QT_TRANSLATE_NOOP("zundrel::ExchangeText", "A command is already running."), {}}};
  if (const std::string missing = host.Select(path); !missing.empty()) return {Result::NotRun, Said(missing)};

  const std::size_t firstFact = qor::FactCount();
  if (ExchangeText why = host.StartEdit(); !why.IsEmpty()) return {Result::NotRun, std::move(why)};
  auto refuse = [&host](ExchangeText why) {
    CancelRunning(host);
    return PanelOutcome{Result::Refused, std::move(why)};
  };
  const std::string control = PanelControlOf(field);
  if (Offers(control)) {
    if (std::string refused = Make(host, Verb::Type, {control, text}); !refused.empty()) return refuse(Said(refused));
    if (std::string refused = Make(host, Verb::Finish, {control}); !refused.empty()) return refuse(Said(refused));
  } else if (std::optional<ValueList> list =
                 field == InPlaceField::Value ? ValueListOf(*product, path) : std::nullopt) {
    const int line = LineForValue(list->current, text, list->lines, list->selected, list->authorized);
    if (line < 0)
      return refuse(
          {QT_TRANSLATE_NOOP("zundrel::ExchangeText", "\"%1\" is not one of: %2"), {text, Joined(list->lines, ", ")}});
    if (std::string refused = Make(host, Verb::Choose, {list->control, std::to_string(line)}); !refused.empty())
      return refuse(Said(refused));
  } else {
    if (policy == WhenNotInPlace::OpenPanel) return {Result::InPanel, {}};
    return refuse({QT_TRANSLATE_NOOP("zundrel::ExchangeText", "this field is edited in the panel"), {}});
  }
  if (const std::string shown = ShownSince(firstFact); !shown.empty()) return refuse(Said(shown));
  if (std::string refused = Make(host, Verb::Ok, {}); !refused.empty()) return refuse(Said(refused));
  // A panel that warns on OK stays open: the command is cancelled, as a person would.
  if (IsCommandRunning()) {
    const std::string shown = ShownSince(firstFact);
    return refuse(shown.empty()
                      ? ExchangeText{QT_TRANSLATE_NOOP("zundrel::ExchangeText", "the panel did not take it"), {}}
                      : Said(shown));
  }
  const std::string shown = ShownSince(firstFact);
  return {host.LastCommandChangedProduct() ? Result::Applied : Result::Unchanged,
          shown.empty() ? ExchangeText() : Said(shown)};
}

namespace {

PanelOutcome MakeEdit(PanelHost& host, const PlannedEdit& edit) {
  if (edit.field != InPlaceField::Formula)
    return EditThroughPanel(host, edit.path, edit.field, edit.newText, WhenNotInPlace::Refuse);
  ExchangeText why = host.SetFormula(edit.path, edit.newText);
  return {why.IsEmpty() ? PanelOutcome::Result::Applied : PanelOutcome::Result::Refused, std::move(why)};
}

} // namespace

void TryEdits(PanelHost& host, std::vector<PlannedEdit>& edits) {
  for (PlannedEdit& edit : edits) {
    if (!edit.refused.IsEmpty()) continue;
    const PanelOutcome outcome = MakeEdit(host, edit);
    if (outcome.result == PanelOutcome::Result::Refused || outcome.result == PanelOutcome::Result::NotRun)
      edit.refused = outcome.why;
  }
}

AppliedEdits ApplyEdits(PanelHost& host, const std::vector<PlannedEdit>& edits) {
  AppliedEdits applied;
  for (const PlannedEdit& edit : edits) {
    if (!edit.refused.IsEmpty()) {
      applied.refused.push_back(edit);
      continue;
    }
    const PanelOutcome outcome = MakeEdit(host, edit);
    if (outcome.result == PanelOutcome::Result::Applied) {
      ++applied.changed;
      continue;
    }
    if (outcome.result == PanelOutcome::Result::Unchanged) continue;
    PlannedEdit refused = edit;
    refused.refused = outcome.why;
    applied.refused.push_back(std::move(refused));
  }
  return applied;
}

} // namespace zundrel
