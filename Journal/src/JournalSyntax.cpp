// Reads journals: splits lines into words and checks each command's words before anything runs.
#include "Journal/JournalSyntax.h"

#include "Platform/JournalWords.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <fstream>
#include <optional>
#include <sstream>

namespace zundrel {
namespace {

// Turns journal text into a list of checked commands, or into one error that names the origin and
// the line. Text is cut into trimmed lines, blank and # lines are skipped, and the rest are split
// into words and matched against rule tables; expect lines take their own path and fill an
// Expectation. The checks return an empty string for success and a message otherwise. The first
// bad line empties the command list, so a caller gets a whole journal or nothing. A flag carried
// from line to line refuses commands that need a model before one is named.
bool IsBlank(char c) {
  return c == ' ' || c == '\t';
}

// Carriage returns are stripped along with blanks, so a CR LF line reads like an LF one. The
// result is a view into the same text, which must outlive it.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && (IsBlank(text.front()) || text.front() == '\r'))
    text.remove_prefix(1);
  while (!text.empty() && (IsBlank(text.back()) || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

// The whole word must be a decimal int: "-3" gives -3, but "12a" stops at the a, "+3" is refused
// by from_chars, and a number too large for int sets an error, so these three give nullopt.
std::optional<int> ParseInteger(std::string_view word) {
  int value = 0;
  const char* end = word.data() + word.size();
  auto [stop, error] = std::from_chars(word.data(), end, value);
  if (error != std::errc() || stop != end || word.empty()) return std::nullopt;
  return value;
}

bool OneOf(std::string_view word, std::initializer_list<std::string_view> choices) {
  return std::find(choices.begin(), choices.end(), word) != choices.end();
}

// Marks a rule without an upper limit. CountFits has to test for it apart, since no count is at
// most -1.
constexpr int kAnyCount = -1;

/// How many words a command takes after its name, and how it is written.
struct VerbRule {
  std::string_view name;
  Verb verb;
  // Both limits are inclusive and leave out the command name, and for reorder its second word too.
  int minWords;
  int maxWords;
  bool needsModel;
  std::string_view usage;
};

// ParseCommand deals with expect and reorder before it looks here, so they have no row. A new
// command needs a row, and a case in CheckArguments if its words have limits beyond their number.
constexpr std::array kVerbRules{
    VerbRule{"model", Verb::Model, 1, 1, false, "model FILE|URL#ROOT"},
    VerbRule{"locale", Verb::Locale, 1, 1, false, "locale en|fr|keys"},
    VerbRule{"set", Verb::Set, 2, 2, false, "set displayBO|parameterReorder on|off"},
    VerbRule{"save", Verb::Save, 1, 1, true, "save FILE"},
    VerbRule{"reload", Verb::Reload, 0, 0, true, "reload"},
    VerbRule{"show", Verb::Show, 1, 1, true, "show PATH"},
    VerbRule{"select", Verb::Select, 1, kAnyCount, true, "select PATH [PATH ...]"},
    VerbRule{"edit", Verb::Edit, 0, 0, true, "edit"},
    VerbRule{"publish", Verb::Publish, 0, 0, true, "publish"},
    VerbRule{"create", Verb::Create, 1, 1, true, "create NAME"},
    VerbRule{"type", Verb::Type, 2, 2, true, "type CONTROL \"TEXT\""},
    VerbRule{"finish", Verb::Finish, 1, 1, true, "finish CONTROL"},
    VerbRule{"click", Verb::Click, 1, 1, true, "click CONTROL"},
    VerbRule{"tick", Verb::Tick, 1, 1, true, "tick CONTROL"},
    VerbRule{"untick", Verb::Untick, 1, 1, true, "untick CONTROL"},
    VerbRule{"choose", Verb::Choose, 2, 2, true, "choose CONTROL N"},
    VerbRule{"ok", Verb::Ok, 0, 0, true, "ok"},
    VerbRule{"cancel", Verb::Cancel, 0, 0, true, "cancel"},
    VerbRule{"formula", Verb::Formula, 2, 2, true, "formula PATH \"TEXT\"|none"},
    VerbRule{"recompute", Verb::Recompute, 0, 0, true, "recompute"},
};

// Keyed by the word after reorder, which is removed before counting: "reorder auto A B" leaves two
// words and fits the range 1 to 2.
constexpr std::array kReorderRules{
    VerbRule{"validate", Verb::ReorderValidate, 0, 0, true, "reorder validate"},
    VerbRule{"auto", Verb::ReorderAuto, 1, 2, true, "reorder auto ATTRIBUTE [OPTION]"},
    VerbRule{"order", Verb::ReorderOrder, 1, kAnyCount, true, "reorder order ID [ID ...]"},
};

bool CountFits(const VerbRule& rule, std::size_t count) {
  const int words = static_cast<int>(count);
  return words >= rule.minWords && (rule.maxWords == kAnyCount || words <= rule.maxWords);
}

// Gives a pointer into the table itself, or null when no name matches exactly.
template <std::size_t N> const VerbRule* FindRule(const std::array<VerbRule, N>& rules, std::string_view name) {
  for (const VerbRule& rule : rules)
    if (rule.name == name) return &rule;
  return nullptr;
}

std::string Usage(std::string_view usage) {
  return "wrong arguments; write: " + std::string(usage);
}

/// Checks the words of a command whose count already fits its rule; "" when they are fine.
std::string CheckArguments(Verb verb, const std::vector<std::string>& words) {
  // The cases index words without a size test, so CountFits must have passed first. Verbs without
  // a case accept whatever words they were given.
  switch (verb) {
  case Verb::Locale:
    if (!OneOf(words[0], {"en", "fr", "keys"})) return "unknown locale '" + words[0] + "'; write en, fr or keys";
    return "";
  case Verb::Set:
    if (!OneOf(words[0], {"displayBO", "parameterReorder"}))
      return "unknown setting '" + words[0] + "'; write displayBO or parameterReorder";
    // ApplySettingLine reads every word but "on" as off, so a misspelt value has to be stopped
    // here.
    if (!OneOf(words[1], {"on", "off"})) return "a setting is on or off, not '" + words[1] + "'";
    return "";
  case Verb::Choose: {
    std::optional<int> line = ParseInteger(words[1]);
    // ParseInteger lets a minus sign through, so "-1" parses and is refused only by the range
    // test.
    if (!line || *line < 0) return "a combo line is a number from 0, not '" + words[1] + "'";
    return "";
  }
  default:
    return "";
  }
}

constexpr std::array<std::string_view, 6> kControlStates{"enabled", "disabled", "visible",
                                                         "hidden",  "checked",  "unchecked"};

// A name added here passes the syntax check at once, but reads as none until ReadParameterField or
// the formula functions know it.
constexpr std::array<std::string_view, 21> kParamFields{
    "value",   "valueMode", "hasValue",    "title",      "role",     "description", "displayUnit",
    "min",     "minMode",   "max",         "maxMode",    "tolMin",   "tolMax",      "tolPercent",
    "precMin", "precMax",   "precPercent", "authorized", "multiple", "formula",     "formulaState"};

/// Reads the words after `expect`; "" when they make an expectation.
std::string ParseExpectation(const std::vector<std::string>& words, Expectation& out) {
  // On an error, out may already hold a kind or a subject; Parse drops the whole command then, so
  // nobody reads it.
  static const std::string kUsage = "expect WHAT ...";
  if (words.empty()) return Usage(kUsage);
  const std::string& what = words[0];
  const std::vector<std::string> rest(words.begin() + 1, words.end());

  // For kinds whose remaining words are all values. With none, as in a bare "expect warnings", the
  // list is empty and still valid.
  auto listOf = [&](ExpectKind kind) {
    out.kind = kind;
    out.values = rest;
    return std::string();
  };
  if (what == "warnings") return listOf(ExpectKind::Warnings);
  if (what == "writes") return listOf(ExpectKind::Writes);
  if (what == "log") return listOf(ExpectKind::Log);
  if (what == "errors") return listOf(ExpectKind::Errors);
  if (what == "checks") return listOf(ExpectKind::Checks);
  if (what == "messages") {
    // Each message takes three words, so two messages need six. Zero words pass as well and give
    // an empty list.
    if (rest.size() % 3 != 0) return Usage("expect messages [ICON \"TITLE\" \"TEXT\" ...]");
    for (std::size_t i = 0; i < rest.size(); i += 3)
      if (IconFromWord(rest[i]) < 0)
        return "unknown icon '" + rest[i] + "'; write none, information, question, warning, error or 0 to 4";
    return listOf(ExpectKind::Messages);
  }
  if (what == "notified") {
    if (rest.size() != 1) return Usage("expect notified NOTIFICATION|none");
    return listOf(ExpectKind::Notified);
  }
  if (what == "command") {
    if (rest.size() != 1 || !OneOf(rest[0], {"running", "none"})) return Usage("expect command running|none");
    out.kind = ExpectKind::Command;
    out.field = rest[0];
    return "";
  }
  if (what == "reorderable") {
    out.kind = ExpectKind::Reorderable;
    if (rest.size() == 1 && rest[0] == "none") return "";
    // TYPE must parse as an integer, yet it is stored as the word that was written.
    if (rest.size() != 2 || !ParseInteger(rest[1]))
      return Usage("expect reorderable PATH TYPE | expect reorderable none");
    out.subject = rest[0];
    out.values = {rest[1]};
    return "";
  }
  if (what == "children") {
    if (rest.empty()) return Usage("expect children PATH ID ...");
    out.kind = ExpectKind::Children;
    out.subject = rest[0];
    // A path with no IDs after it is accepted and leaves the values empty.
    out.values.assign(rest.begin() + 1, rest.end());
    return "";
  }
  if (what == "published") {
    if (rest.size() != 2) return Usage("expect published PATH NAME|none");
    out.kind = ExpectKind::Published;
    out.subject = rest[0];
    out.values = {rest[1]};
    return "";
  }
  if (what == "param") {
    if (rest.size() < 2) return Usage("expect param PATH FIELD VALUE ...");
    if (!IsParamField(rest[1])) return "unknown parameter field '" + rest[1] + "'";
    // The size test above keeps this unsigned subtraction from wrapping round.
    const std::size_t valueCount = rest.size() - 2;
    // List fields take any number of words, even none; the others need exactly one.
    if (!IsListParamField(rest[1]) && valueCount != 1)
      return "the field " + rest[1] + " takes one word; write: expect param PATH " + rest[1] + " VALUE";
    out.kind = ExpectKind::Param;
    out.subject = rest[0];
    out.field = rest[1];
    out.values.assign(rest.begin() + 2, rest.end());
    return "";
  }

  // Otherwise the first word names a control.
  if (rest.empty())
    return Usage("expect CONTROL enabled|disabled|visible|hidden|checked|unchecked|text|lines|selected");
  // The fixed words above are matched first, so a control that bears one of those names is not
  // reached here.
  out.subject = what;
  const std::string& aspect = rest[0];
  const std::vector<std::string> values(rest.begin() + 1, rest.end());
  if (std::find(kControlStates.begin(), kControlStates.end(), aspect) != kControlStates.end()) {
    if (!values.empty()) return Usage("expect CONTROL " + aspect);
    out.kind = ExpectKind::ControlState;
    out.field = aspect;
    return "";
  }
  if (aspect == "text") {
    if (values.size() != 1) return Usage("expect CONTROL text \"TEXT\"");
    out.kind = ExpectKind::ControlText;
  } else if (aspect == "lines") {
    out.kind = ExpectKind::ControlLines;
  } else if (aspect == "selected") {
    // "none" must be let through before the integer test, which would refuse it.
    if (values.size() != 1 || (values[0] != "none" && !ParseInteger(values[0])))
      return Usage("expect CONTROL selected N|none");
    out.kind = ExpectKind::ControlSelected;
  } else {
    return "unknown expectation '" + what + " " + aspect + "'";
  }
  out.values = values;
  return "";
}

/// Reads one line that holds a command; "" when it is fine.
std::string ParseCommand(const std::vector<std::string>& words, JournalCommand& command, bool& needsModel) {
  const std::string& name = words[0];
  std::vector<std::string> rest(words.begin() + 1, words.end());
  // Set before the expect branch, which returns early and so always asks for a model; other
  // commands overwrite it from their rule.
  needsModel = true;

  if (name == "expect") {
    command.verb = Verb::Expect;
    command.arguments = rest;
    return ParseExpectation(rest, command.expectation);
  }
  const VerbRule* rule = nullptr;
  if (name == "reorder") {
    if (rest.empty()) return Usage("reorder validate|auto|order ...");
    rule = FindRule(kReorderRules, rest[0]);
    if (!rule) return "unknown reorder '" + rest[0] + "'; write validate, auto or order";
    // Drops the second word so that the rule's limits and the stored arguments cover only what
    // follows it.
    rest.erase(rest.begin());
  } else {
    rule = FindRule(kVerbRules, name);
    if (!rule) return "unknown command '" + name + "'";
  }
  // Must come before CheckArguments, which relies on the count to index the words.
  if (!CountFits(*rule, rest.size())) return Usage(rule->usage);
  command.verb = rule->verb;
  command.arguments = rest;
  needsModel = rule->needsModel;
  return CheckArguments(rule->verb, rest);
}

} // namespace

bool IsParamField(std::string_view field) {
  return std::find(kParamFields.begin(), kParamFields.end(), field) != kParamFields.end();
}

const std::vector<std::string_view>& ParamFields() {
  static const std::vector<std::string_view> fields(kParamFields.begin(), kParamFields.end());
  return fields;
}

bool IsListParamField(std::string_view field) {
  return field == "authorized" || field == "multiple";
}

// Takes a name or its number: "warning" and "3" both give 3, while "5" and unknown words give -1.
// The position in the list is the icon's number, so IconWord must keep the same order.
int IconFromWord(std::string_view word) {
  static constexpr std::array<std::string_view, 5> kNames{"none", "information", "question", "warning", "error"};
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == word) return static_cast<int>(i);
  std::optional<int> number = ParseInteger(word);
  if (number && *number >= 0 && *number < static_cast<int>(kNames.size())) return *number;
  return -1;
}

// The reverse of IconFromWord: 2 gives "question". A number outside the list comes back as digits,
// so 7 gives "7".
std::string IconWord(int icon) {
  static constexpr std::array<std::string_view, 5> kNames{"none", "information", "question", "warning", "error"};
  if (icon >= 0 && icon < static_cast<int>(kNames.size())) return std::string(kNames[static_cast<std::size_t>(icon)]);
  return std::to_string(icon);
}

namespace {

// With modelSeen true, commands that need a model are accepted from the first line on.
ParsedJournal Parse(std::string_view text, const std::string& origin, bool modelSeen) {
  ParsedJournal journal;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3); // a UTF-8 byte order mark
  int lineNumber = 0;
  std::size_t start = 0;
  // The <= gives the part after a final newline its own turn, as an empty line that is skipped.
  // For "a\nb", of size 3, start goes 0, 2, 4 and the loop ends.
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = Trim(text.substr(start, end - start));
    // Counted before blank and comment lines are skipped, so that errors give the line's place in
    // the text.
    ++lineNumber;
    start = end + 1;
    // Only a # at the start makes a comment; one further on stays in the words, as the model form
    // URL#ROOT needs.
    if (line.empty() || line.front() == '#') continue;

    auto fail = [&](const std::string& why) {
      // Commands read so far are discarded, so no part of a faulty journal can run.
      journal.commands.clear();
      journal.error = origin + ":" + std::to_string(lineNumber) + ": " + why;
      return journal;
    };
    qor::SplitLine split = qor::SplitWords(line);
    if (!split.Ok()) return fail(split.error);

    JournalCommand command;
    command.line = lineNumber;
    command.text = std::string(line);
    bool needsModel = true;
    if (std::string why = ParseCommand(split.words, command, needsModel); !why.empty()) return fail(why);
    if (needsModel && !modelSeen)
      return fail("'" + split.words[0] + "' needs a model: no 'model' line comes before it");
    // Set after the test above, so the flag only helps the lines that follow.
    if (command.verb == Verb::Model) modelSeen = true;
    journal.commands.push_back(std::move(command));
  }
  return journal;
}

} // namespace

ParsedJournal ParseJournal(std::string_view text, const std::string& origin) {
  return Parse(text, origin, false);
}

// For text that goes on from a model already in place. Line numbers start at 1 again.
ParsedJournal ParseJournalContinued(std::string_view text, const std::string& origin) {
  return Parse(text, origin, true);
}

ParsedJournal ReadJournal(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  // A folder opens like a file and reads as empty: it would pass as a journal without commands.
  std::error_code notAFolder;
  // The error_code overload reports a failed query as false instead of throwing.
  if (!in || std::filesystem::is_directory(file, notAFolder)) {
    ParsedJournal journal;
    journal.error = file.string() + ": cannot be read";
    return journal;
  }
  std::ostringstream text;
  text << in.rdbuf();
  return ParseJournal(text.str(), file.string());
}

} // namespace zundrel
