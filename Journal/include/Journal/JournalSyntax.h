// The journal's syntax: the commands of a whole journal, read and checked before any of them runs
// (how a line splits into words is the platform's: Platform/JournalWords.h).
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zundrel {

enum class Verb {
  Model,
  Locale,
  Set,
  Save,
  Reload,
  Show,
  Select,
  Edit,
  Publish,
  Create,
  Type,
  Finish,
  Click,
  Tick,
  Untick,
  Choose,
  Ok,
  Cancel,
  ReorderValidate,
  ReorderAuto,
  ReorderOrder,
  Formula,
  Recompute,
  Expect,
};

enum class ExpectKind {
  ControlState,    // subject: control; field: enabled|disabled|visible|hidden|checked|unchecked
  ControlText,     // subject: control; values: the text
  ControlLines,    // subject: control; values: the lines
  ControlSelected, // subject: control; values: the line number, or "none"
  Warnings,        // values: the texts
  Messages,        // values: icon, title, text, three words a box
  Writes,          // values: the operations
  Notified,        // values: the notification's class name, or "none"
  Command,         // field: running|none
  Log,             // values: the lines
  Errors,          // values: CATALOG/KEY each
  Checks,          // values: the check failures' reports, each without its source and line
  Reorderable,     // subject: path (empty for "none"); values: the type
  Children,        // subject: object path; values: the ids
  Published,       // subject: parameter path; values: the name, or "none"
  Param,           // subject: parameter path; field: the field; values: the words after it
};

struct Expectation {
  ExpectKind kind = ExpectKind::Warnings;
  std::string subject;
  std::string field;
  std::vector<std::string> values;
};

struct JournalCommand {
  /// Line number in the file, from 1.
  int line = 0;
  /// The line as written, without the spaces around it.
  std::string text;
  Verb verb = Verb::Edit;
  /// The words after the command's name (after `reorder validate|auto|order` for reorders).
  std::vector<std::string> arguments;
  /// Filled for Verb::Expect only.
  Expectation expectation;
};

/// A journal read whole. When `error` is set ("FILE:LINE: what is wrong"), `commands` is empty: a
/// malformed journal runs nothing.
struct ParsedJournal {
  std::vector<JournalCommand> commands;
  std::string error;
  bool Ok() const { return error.empty(); }
};

/// Reads a journal's text; `origin` names it in messages. Besides the words of each command it
/// checks that every command that needs a model comes after a `model` line.
ParsedJournal ParseJournal(std::string_view text, const std::string& origin);
/// The same for lines that go on a session open already (a front end that opened its product
/// itself and hands the executor what its user does): no `model` line need come before them.
ParsedJournal ParseJournalContinued(std::string_view text, const std::string& origin);
/// The same from a file; a file that cannot be read is an error naming it.
ParsedJournal ReadJournal(const std::filesystem::path& file);

/// The names of the parameter fields that `expect param` knows.
bool IsParamField(std::string_view field);
/// Those names, in the order the journal's page lists them.
const std::vector<std::string_view>& ParamFields();
/// True for the fields that take one word per list entry.
bool IsListParamField(std::string_view field);

/// The action icon a message-box word names: a number 0 to 4, or none, information, question,
/// warning, error. -1 when the word names none.
int IconFromWord(std::string_view word);
/// The word of an icon number ("warning" for 3); the number itself when it has no name.
std::string IconWord(int icon);

} // namespace zundrel
