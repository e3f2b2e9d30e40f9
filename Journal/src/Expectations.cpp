// The expectations of journals: controls, facts, commands, reorders, publications and parameters.
#include "Journal/Expectations.h"

#include "Journal/FrontControls.h"
#include "Journal/ParameterFields.h"

#include "ParameterModel.h"
#include "Platform/DialogEngine.h"
#include "Platform/JournalWords.h"

#include <algorithm>
#include <functional>

namespace zundrel {
namespace {

/// What an expectation asks for, as the transcript shows it.
std::string Expected(const Expectation& expectation) {
  // A control state keeps its wanted word, such as "disabled", in the field, so joining the values
  // would not show what was asked for.
  if (expectation.kind == ExpectKind::ControlState) return expectation.field;
  return JoinWords(expectation.values);
}

/// A failed expectation whose subject (a control, a path) is not there.
Verdict Missing(const Expectation& expectation, std::string why) {
  return Verdict{false, Expected(expectation), std::move(why)};
}

/// The facts of one kind, each projected to the words an expectation compares.
std::vector<std::string> FactWords(const std::vector<qor::Fact>& facts, qor::FactKind kind,
                                   const std::function<std::string(const qor::Fact&)>& word) {
  // The words keep the order of the facts and repeat when a fact repeats, so the comparison sees
  // how often and in what sequence things happened.
  std::vector<std::string> words;
  for (const qor::Fact& fact : facts)
    if (fact.kind == kind) words.push_back(word(fact));
  return words;
}

// The projection for warnings, log lines and errors, which are compared by their text alone.
std::string FactText(const qor::Fact& fact) {
  return fact.text;
}

/// A check failure's report without the source and line that the transcript shows after it, which
/// move whenever the code does.
std::string CheckReport(const qor::Fact& fact) {
  return fact.title;
}

/// The operations of the writes made on model parameters. Writes on the module's own volatile
/// lists carry no model path: they are not model writes.
std::vector<std::string> ModelWrites(const std::vector<qor::Fact>& facts) {
  std::vector<std::string> operations;
  for (const qor::Fact& fact : facts)
    if (fact.kind == qor::FactKind::Write && !fact.path.empty()) operations.push_back(fact.operation);
  return operations;
}

// The wanted word picks the property to read, and the opposite word of the same pair is what a
// failure shows. Expecting "disabled" on a control whose parent is disabled holds, because
// IsUsable also looks at the parents and gives false.
Verdict ControlState(const Expectation& expectation, QORVidWidget& control) {
  const std::string& state = expectation.field;
  std::string found;
  if (state == "enabled" || state == "disabled") {
    found = IsUsable(control) ? "enabled" : "disabled";
  } else if (state == "visible" || state == "hidden") {
    found = IsShown(control) ? "visible" : "hidden";
  } else {
    // Every word outside the two pairs above is read as a check state and needs a button. As the
    // result is only "checked" or "unchecked", an unknown word never holds.
    QORVidCtlButton* box = ControlAs<QORVidCtlButton>(&control);
    if (!box) return Verdict{false, state, "'" + expectation.subject + "' is a " + control.IsA() + ", not a check box"};
    // Any state other than zero counts as checked.
    found = box->GetCheckState() != 0 ? "checked" : "unchecked";
  }
  return Verdict{found == state, state, found};
}

/// The text a person reads on a control: an editor's shown text, a label's text, a button's label.
std::optional<std::string> ShownText(QORVidWidget& control) {
  if (auto* editor = ControlAs<QORVidCtlLineEditor>(&control)) return editor->GetDisplayText().Utf8();
  if (auto* label = ControlAs<QORVidGPLabel>(&control)) return label->GetText().Utf8();
  if (auto* button = ControlAs<QORVidCtlButton>(&control)) return button->GetLabel().Utf8();
  // No value means the control is of a kind without text, which the caller reports as a failure of
  // its own. A control with empty text gives an empty string, which is compared like any other.
  return std::nullopt;
}

// Finds the control first, then narrows by kind: a state can be asked of a control of any class, a
// text only of those ShownText knows, lines and selection only of a combo.
Verdict ControlExpectation(const Expectation& expectation) {
  std::string why;
  QORVidWidget* control = FindFrontControl(expectation.subject, why);
  if (!control) return Missing(expectation, why);
  const std::string kindNote = "'" + expectation.subject + "' is a " + control->IsA();

  if (expectation.kind == ExpectKind::ControlState) return ControlState(expectation, *control);
  if (expectation.kind == ExpectKind::ControlText) {
    std::optional<std::string> text = ShownText(*control);
    if (!text) return Missing(expectation, kindNote + ", which shows no text");
    // The one shown text is wrapped in a list, so it holds only against an expectation compared as
    // a list of a single value.
    return CompareTexts(expectation.values, {*text});
  }
  // Only the lines and the selected index are left here, and both are read from a combo.
  auto* combo = ControlAs<QORVidCtlBaseCombo>(control);
  if (!combo) return Missing(expectation, kindNote + ", not a combo");
  if (expectation.kind == ExpectKind::ControlLines) {
    std::vector<std::string> lines;
    for (const QORUnicodeString& line : combo->GetLines())
      lines.push_back(line.Utf8());
    return CompareTexts(expectation.values, lines);
  }
  // Needs one value that is not empty, since its first character is read. "none" and any negative
  // number such as "-1" both mean no selection. Other words are compared as text: index 2 matches
  // "2" but not "02".
  const std::string& word = expectation.values[0];
  const std::string expected = (word == "none" || word.front() == '-') ? "none" : word;
  const int selected = combo->GetSelectedIndex();
  const std::string found = selected < 0 ? "none" : std::to_string(selected);
  return Verdict{expected == found, expected, found};
}

// Each message box becomes three words in a row: icon, title and text. Two boxes therefore compare
// as six words, and the expected values must be laid out in the same triples.
Verdict MessagesExpectation(const Expectation& expectation, const std::vector<qor::Fact>& facts) {
  std::vector<std::string> expected = expectation.values;
  // Steps over the triples and touches only the icon at 0, 3, 6 and so on. Passing it through
  // IconFromWord and back gives it the spelling that IconWord also gives the found icons.
  for (std::size_t i = 0; i < expected.size(); i += 3)
    expected[i] = IconWord(IconFromWord(expected[i]));
  std::vector<std::string> found;
  for (const qor::Fact& fact : facts) {
    if (fact.kind != qor::FactKind::MessageBox) continue;
    found.insert(found.end(), {IconWord(fact.icon), fact.title, fact.text});
  }
  return CompareTexts(expected, found);
}

Verdict NotifiedExpectation(const Expectation& expectation, const std::vector<qor::Fact>& facts) {
  // Copied because "none" has to become an empty list, the form the found operations take when
  // nothing was notified. At least one value must be present, as the first is read
  // unconditionally.
  std::vector<std::string> expected = expectation.values;
  if (expected[0] == "none") expected.clear();
  return CompareTexts(
      expected, FactWords(facts, qor::FactKind::Notification, [](const qor::Fact& fact) { return fact.operation; }));
}

// Judged by the commands running at this moment, not by recorded facts. The session's father
// command is left out of the count, so "none" can hold while it runs.
Verdict CommandExpectation(const Expectation& expectation, const Session& session) {
  bool running = false;
  for (QORCommand* command : QORDialogEngine::Running())
    if (command != session.Father()) running = true;
  const std::string found = running ? "running" : "none";
  return Verdict{found == expectation.field, expectation.field, found};
}

// An empty subject stands for expecting that nothing is reorderable. That still needs an answer:
// without an earlier validation the expectation fails, even when "none" is expected.
Verdict ReorderableExpectation(const Expectation& expectation, const std::optional<ReorderAnswer>& answer) {
  const std::string expected = expectation.subject.empty() ? "none" : expectation.subject + " " + expectation.values[0];
  if (!answer) return Verdict{false, expected, "no 'reorder validate' ran in this session"};
  const std::string found =
      answer->path.empty() ? "none" : qor::QuoteWord(answer->path) + " " + std::to_string(answer->type);
  // Path and type are compared on their own and not through the two shown strings, because the
  // found path is passed through QuoteWord and the expected one is not. An expected subject with
  // value "2" holds only for that exact path with type 2.
  const bool holds = expectation.subject.empty()
                         ? answer->path.empty()
                         : answer->path == expectation.subject && std::to_string(answer->type) == expectation.values[0];
  return Verdict{holds, expected, found};
}

Verdict ChildrenExpectation(const Expectation& expectation, const qor::Product& product) {
  // The path is checked first, so that a wrong path is not taken for an object without children
  // when no children are expected.
  if (!product.Find(expectation.subject)) return Missing(expectation, "nothing at '" + expectation.subject + "'");
  return CompareTexts(expectation.values, product.ChildParameterIds(expectation.subject));
}

/// The names of the root's publications that point at `target`.
std::vector<std::string> PublicationsOf(const qor::Product& product, QORBaseUnknown* target) {
  std::vector<std::string> names;
  // Asks the root for its publications interface; a root without it gives an empty list, the same
  // as one that publishes nothing.
  PLMIPublications_var holder(product.GetRoot());
  if (!holder) return names;
  const std::string targetPath = product.PathOf(target);
  // Positions count from 1 up to and including the count, unlike an index into a vector.
  for (int position = 1; position <= holder->GetPublicationCount(); ++position) {
    PLMIPublication_var publication;
    QORBaseUnknown_var published;
    QORUnicodeString name;
    // A publication that cannot be read, or that points at nothing, is passed over and the rest
    // are still looked at.
    if (FAILED(holder->GetPublication(position, publication)) || !publication) continue;
    if (FAILED(publication->GetPublishedObject(published)) || !published) continue;
    // The same object may be reached through another pointer, so an equal path counts as well as
    // an equal pointer.
    const bool pointsAtTarget = published.get() == target || product.PathOf(published.get()) == targetPath;
    if (pointsAtTarget && SUCCEEDED(publication->GetPublicationName(name))) names.push_back(name.Utf8());
  }
  return names;
}

Verdict PublishedExpectation(const Expectation& expectation, const qor::Product& product) {
  QORBaseUnknown* target = product.Find(expectation.subject);
  if (!target) return Missing(expectation, "no parameter at '" + expectation.subject + "'");
  const std::vector<std::string> names = PublicationsOf(product, target);
  // "none" holds only when no publication points at the target. Any other name needs just one
  // match: with publications "a" and "b", expecting "b" holds whatever else is there.
  const std::string& expected = expectation.values[0];
  const bool holds =
      expected == "none" ? names.empty() : std::find(names.begin(), names.end(), expected) != names.end();
  return Verdict{holds, qor::QuoteWord(expected), names.empty() ? "none" : JoinWords(names)};
}

// The parameter must exist before any field is read, formula fields included. Those are read
// through the product and the path, the others from the parameter itself.
Verdict ParamExpectation(const Expectation& expectation, const qor::Product& product) {
  QORIPLMParameter_var parameter = ParameterOf(product.Find(expectation.subject));
  if (!parameter) return Missing(expectation, "no parameter at '" + expectation.subject + "'");
  if (IsFormulaField(expectation.field))
    return CompareValue(expectation.values, ReadFormulaField(product, expectation.subject, expectation.field));
  return CompareValue(expectation.values, ReadParameterField(*parameter, expectation.field));
}

} // namespace

// Keeps the path and type instead of the object. When nothing is reorderable the answer is left as
// constructed, and ReorderableExpectation reads an empty path as "none".
ReorderAnswer AnswerOf(const qor::ReorderValidation& validation, const qor::Product& product) {
  ReorderAnswer answer;
  if (!validation.reorderable) return answer;
  answer.path = product.PathOf(validation.reorderable.get());
  answer.type = validation.type;
  return answer;
}

// Both marks start at the same count, so Facts gives an empty list until End has been called.
void CausedFacts::Begin() {
  _begin = _end = qor::FactCount();
}

void CausedFacts::End() {
  _end = qor::FactCount();
}

std::vector<qor::Fact> CausedFacts::Facts() const {
  // Takes everything since Begin, then cuts off what was recorded after End. With marks 10 and 14
  // and six facts since Begin, the first four remain. The minimum keeps resize from padding a
  // shorter list with blank facts.
  std::vector<qor::Fact> facts = qor::FactsSince(_begin);
  facts.resize(std::min(facts.size(), _end - _begin));
  return facts;
}

Verdict Evaluate(const Expectation& expectation, const ExpectationContext& context) {
  const std::vector<qor::Fact>& facts = context.facts;
  // Control and command kinds read the live state, fact kinds read the facts of the context, and
  // the last three read the session's product. There is no default label, so a compiler that
  // checks switches over enums can point out a kind without a case.
  switch (expectation.kind) {
  case ExpectKind::ControlState:
  case ExpectKind::ControlText:
  case ExpectKind::ControlLines:
  case ExpectKind::ControlSelected:
    return ControlExpectation(expectation);
  case ExpectKind::Warnings:
    return CompareTexts(expectation.values, FactWords(facts, qor::FactKind::Warning, FactText));
  case ExpectKind::Messages:
    return MessagesExpectation(expectation, facts);
  case ExpectKind::Writes:
    return CompareTexts(expectation.values, ModelWrites(facts));
  case ExpectKind::Notified:
    return NotifiedExpectation(expectation, facts);
  case ExpectKind::Command:
    return CommandExpectation(expectation, context.session);
  case ExpectKind::Log:
    return CompareTexts(expectation.values, FactWords(facts, qor::FactKind::Log, FactText));
  case ExpectKind::Errors:
    return CompareTexts(expectation.values, FactWords(facts, qor::FactKind::Error, FactText));
  case ExpectKind::Checks:
    return CompareTexts(expectation.values, FactWords(facts, qor::FactKind::CheckFailure, CheckReport));
  case ExpectKind::Reorderable:
    return ReorderableExpectation(expectation, context.reorder);
  case ExpectKind::Children:
    return ChildrenExpectation(expectation, context.session.Product());
  case ExpectKind::Published:
    return PublishedExpectation(expectation, context.session.Product());
  case ExpectKind::Param:
    return ParamExpectation(expectation, context.session.Product());
  }
  // Reached only by a kind that no case above handles; it fails instead of passing unnoticed.
  return Verdict{false, "", "unknown expectation"};
}

} // namespace zundrel
