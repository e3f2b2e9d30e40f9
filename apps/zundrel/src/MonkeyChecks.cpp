// The monkey's checks, made through what the platform shows: facts, the UI model, the panel's
// introspection properties and the volatile lists the platform made.
#include "MonkeyChecks.h"

#include "Platform/ClassDictionary.h"
#include "Platform/JournalWords.h"
#include "Platform/UiModel.h"

#include <algorithm>

namespace zundrel {
namespace {

// Judges an edit session after an event by comparing the model, the open panel and the platform's
// volatile lists with what they should hold. The constructor notes which lists are already alive,
// BeforeEdit takes a snapshot of the model and of one parameter, and AfterEvent runs the checks
// and returns the first failure. CheckFacts has to run first, because it sets _accepted, which the
// model and command checks read. Until an OK is accepted the model must equal the snapshot, so
// BeforeEdit has to be called anew for each panel.
constexpr const char* kOkNotification = "ZundrelOKNotification";
constexpr const char* kMultipleValuesCombo = "MutliValuesCombo";
constexpr const char* kAuthorizedValuesCombo = "AuthValuesCombo";
// The panel makes its multiple values list first, then its authorized values list.
constexpr const char* kMultipleValuesList = "List1";
constexpr const char* kAuthorizedValuesList = "List2";

bool IsModelWrite(const qor::Fact& fact) {
  // Writes on the module's own volatile lists carry no model path.
  return fact.kind == qor::FactKind::Write && !fact.path.empty();
}

bool HasNotification(const std::vector<qor::Fact>& facts, const char* name) {
  return std::any_of(facts.begin(), facts.end(), [name](const qor::Fact& fact) {
    return fact.kind == qor::FactKind::Notification && fact.operation == name;
  });
}

std::string Listed(const std::vector<std::string>& texts) {
  std::string listed = "[";
  for (const std::string& text : texts) {
    // A size of 1 means that only the bracket is there, so the first text gets no space before it.
    if (listed.size() > 1) listed += ' ';
    listed += qor::QuoteWord(text);
  }
  return listed + "]";
}

std::vector<std::string> LinesOf(const QORVidCtlBaseCombo& combo) {
  std::vector<std::string> lines;
  for (const QORUnicodeString& line : combo.GetLines())
    lines.push_back(line.Utf8());
  return lines;
}

std::optional<MonkeyFailure> CompareComboWithList(QORVidWidget& panel, const char* comboName,
                                                  const std::vector<qor::VolatileListView>& lists,
                                                  const char* listName) {
  QORVidWidget* widget = qor::FindWidget(panel, comboName);
  auto* combo = widget ? QORSysDynamicCast<QORVidCtlBaseCombo>(QORVidCtlBaseCombo::MetaObject(), widget,
                                                               QORVidCtlBaseCombo::ClassName())
                       : nullptr;
  // A panel without this combo has nothing to compare and passes.
  if (!combo) return std::nullopt;
  const auto named = [listName](const qor::VolatileListView& list) { return list.name == listName; };
  const auto count = std::count_if(lists.begin(), lists.end(), named);
  // With none there is nothing to compare the combo with, and with two it would be unclear which
  // one it shows. The find_if below is dereferenced untested and relies on this count being one.
  if (count != 1) {
    return MonkeyFailure{"lists", std::to_string(count) + " volatile lists named " + listName +
                                      " are alive while one panel is open"};
  }
  const qor::VolatileListView& list = *std::find_if(lists.begin(), lists.end(), named);
  const std::vector<std::string> lines = LinesOf(*combo);
  // Compares number, order and text of the entries, so the same entries in another order fail as
  // well.
  if (lines == list.items) return std::nullopt;
  return MonkeyFailure{"lists", std::string("the combo ") + comboName + " shows " + Listed(lines) + " but the list " +
                                    listName + " holds " + Listed(list.items)};
}

/// Each editor bound to a text property of the panel that shows a text shows that property's text.
/// An empty editor is left out: the panel clears editors itself when it switches a group off, and
/// their properties keep the default text without announcing it again.
std::optional<MonkeyFailure> CompareEditorsWithProperties(QORVidWidget& panel) {
  const QORSYPMetaClass* metaClass = qor::IntrospectionMetaClass(panel.IsA());
  // Without a described class there are no properties to look up, so the panel passes.
  if (!metaClass) return std::nullopt;
  // A stack in place of recursion, starting at the panel itself. Children are pushed before the
  // widget's kind is tested, so editors nested in frames or other containers are reached too.
  std::vector<QORVidWidget*> pending{&panel};
  while (!pending.empty()) {
    QORVidWidget* widget = pending.back();
    pending.pop_back();
    pending.insert(pending.end(), widget->GetChildren().begin(), widget->GetChildren().end());
    if (qor::KindOf(*widget) != qor::WidgetKind::LineEditor) continue;
    // An editor and its property are matched by name alone; an editor whose name is no property,
    // or whose property cannot be read, is passed over.
    const auto* property = metaClass->FindProperty(QORUnicodeString(std::string(widget->GetName())));
    if (!property || !property->getter) continue;
    QORUnicodeString text;
    property->getter(text, &panel);
    // The cast is unchecked and rests on the LineEditor test above.
    const std::string shown = static_cast<QORVidCtlLineEditor*>(widget)->GetDisplayText().Utf8();
    if (shown.empty() || shown == text.Utf8()) continue;
    return MonkeyFailure{"editor", std::string("the editor ") + widget->GetName() + " shows " + qor::QuoteText(shown) +
                                       " but the panel's property holds " + qor::QuoteText(text.Utf8())};
  }
  return std::nullopt;
}

} // namespace

// Keeps the highest serial alive at this moment. Serials are used because names do not tell lists
// apart: each panel's lists are looked up under the same two names. The checks must therefore be
// constructed before the session makes its first list.
MonkeyChecks::MonkeyChecks(const qor::Product& product) : _product(product) {
  for (const qor::VolatileListView& list : qor::LiveVolatileLists())
    _listsBefore = std::max(_listsBefore, list.serial);
}

std::vector<qor::VolatileListView> MonkeyChecks::SessionLists() const {
  std::vector<qor::VolatileListView> lists = qor::LiveVolatileLists();
  // If the highest serial was 7 at construction, list 7 is dropped here and list 8 is kept.
  std::erase_if(lists, [this](const qor::VolatileListView& list) { return list.serial <= _listsBefore; });
  return lists;
}

void MonkeyChecks::BeforeEdit(const std::string& path) {
  _path = path;
  // The whole text reveals a change anywhere in the model; the parameter's own text, taken next,
  // lets a failure message show the value before and after.
  _modelBefore = _product.ToText();
  _parameterBefore = _product.ShowParameter(path);
  _accepted = false;
}

std::optional<MonkeyFailure> MonkeyChecks::AfterEvent(Verb verb, const std::vector<qor::Fact>& facts) {
  // The order also decides what is reported: an error among the facts is named itself, rather than
  // a later effect of it such as a changed model or a list left behind.
  if (auto failure = CheckFacts(verb, facts)) return failure;
  if (auto failure = CheckModelUnchanged(verb)) return failure;
  if (auto failure = CheckCommandEnded(verb)) return failure;
  if (auto failure = CheckOpenPanel()) return failure;
  return CheckNoListLeft();
}

std::optional<MonkeyFailure> MonkeyChecks::CheckFacts(Verb verb, const std::vector<qor::Fact>& facts) {
  // Searched before the OK is looked at, so an accepted OK that also raised a check failure or an
  // event error still fails.
  for (const qor::Fact& fact : facts) {
    if (fact.kind == qor::FactKind::CheckFailure || fact.kind == qor::FactKind::EventError) {
      return MonkeyFailure{fact.kind == qor::FactKind::CheckFailure ? "check failure" : "event error",
                           qor::DescribeFact(fact)};
    }
  }
  // Only an OK that passed both checks ends the command with its OK notification; the writes it
  // makes come before that notification, in the same event.
  if (verb == Verb::Ok && HasNotification(facts, kOkNotification)) {
    // Returning here skips the search for early writes, since this event may write to the model.
    // The flag stays set until the next BeforeEdit.
    _accepted = true;
    return std::nullopt;
  }
  for (const qor::Fact& fact : facts) {
    if (IsModelWrite(fact))
      return MonkeyFailure{"early write", "written before an accepted OK: " + qor::DescribeFact(fact)};
  }
  return std::nullopt;
}

std::optional<MonkeyFailure> MonkeyChecks::CheckModelUnchanged(Verb verb) const {
  // With an empty path no edit has begun and there is no snapshot to compare with; after an
  // accepted OK the model is expected to differ.
  if (_path.empty() || _accepted) return std::nullopt;
  const std::string parameterNow = _product.ShowParameter(_path);
  // Tested before the whole model, so a parameter that Cancel did not restore is reported with
  // both of its values instead of as a general change.
  if (verb == Verb::Cancel && parameterNow != _parameterBefore) {
    return MonkeyFailure{"cancel",
                         "after Cancel " + _path + " is " + parameterNow + "\nwhere it was " + _parameterBefore};
  }
  // Catches changes to other parameters too, even if the edited one is as it was.
  if (_product.ToText() == _modelBefore) return std::nullopt;
  return MonkeyFailure{"model changed",
                       "the model changed before an accepted OK; " + _path + " is now " + parameterNow};
}

std::optional<MonkeyFailure> MonkeyChecks::CheckCommandEnded(Verb verb) const {
  // An OK that was not accepted does not count as an end, so the panel may stay open after it.
  const bool ends = verb == Verb::Cancel || (verb == Verb::Ok && _accepted);
  if (!ends || !qor::FrontDialog()) return std::nullopt;
  return MonkeyFailure{"still open", std::string("the panel of ") + _path + " is still open after " +
                                         (verb == Verb::Cancel ? "Cancel" : "an accepted OK")};
}

std::optional<MonkeyFailure> MonkeyChecks::CheckOpenPanel() const {
  QORVidFraDialog* dialog = qor::FrontDialog();
  QORVidWidget* panel = dialog ? dialog->GetApplicativeWidget() : nullptr;
  if (!panel) return std::nullopt;
  // Read once, so both combos are compared with the same state of the lists.
  const std::vector<qor::VolatileListView> lists = SessionLists();
  if (auto failure = CompareComboWithList(*panel, kMultipleValuesCombo, lists, kMultipleValuesList)) return failure;
  if (auto failure = CompareComboWithList(*panel, kAuthorizedValuesCombo, lists, kAuthorizedValuesList)) return failure;
  return CompareEditorsWithProperties(*panel);
}

std::optional<MonkeyFailure> MonkeyChecks::CheckNoListLeft() const {
  // An open panel still needs its lists; they count as left over only when no dialog is in front.
  // Lists from before the session are already filtered out by SessionLists.
  if (qor::FrontDialog()) return std::nullopt;
  const std::vector<qor::VolatileListView> lists = SessionLists();
  if (lists.empty()) return std::nullopt;
  std::vector<std::string> names;
  for (const qor::VolatileListView& list : lists)
    names.push_back(list.name);
  return MonkeyFailure{"lists left", "volatile lists outlive the closed panel: " + Listed(names)};
}

} // namespace zundrel
