// The session's record of what happened, in order: what a transcript prints and what the studio's
// status bar and tests read. Every layer of the platform records here.
#pragma once

#include "Framework/QORTypes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace qor {

enum class FactKind {
  Warning,        // text: the warning's message
  MessageBox,     // icon, title, text
  Write,          // path, operation, arguments, result
  Notification,   // operation: the notification's class name; text: the sender's class name
  CommandStarted, // text: the command's class name
  CommandEnded,   // text: the command's class name
  CheckFailure,   // text: the report (expression or message, source, line); title: the report without
                  // its source and line
  Error,          // text: "CATALOG/KEY"; title: the message text; arguments: the severity; result: the code
  Log,            // text: the diagnostic log line
  EventError,     // text: what an event or command raised (null-handle error and the like)
  Reorder,        // text: what the generic reorder command did
};

struct Fact {
  FactKind kind;
  std::string text;
  std::string title;
  int icon = 0;
  std::string path;
  std::string operation;
  std::vector<std::string> arguments;
  HRESULT result = 0;
};

/// Appends a fact; listeners are not called back (readers poll with Size/At).
QOR_PLATFORM_API void RecordFact(Fact fact);
QOR_PLATFORM_API std::size_t FactCount();
/// The fact at `index` (from 0); an index at or past FactCount() gives an empty Log fact.
QOR_PLATFORM_API const Fact& FactAt(std::size_t index);
QOR_PLATFORM_API std::vector<Fact> FactsSince(std::size_t index);
QOR_PLATFORM_API void ClearFacts();

/// One line for a fact, as transcripts print it (stable: no addresses, no times):
/// `warning: TEXT`, `message: ICON "TITLE" "TEXT"`, `write: PATH OPERATION ARG...` (then ` (failed)`
/// when the result is negative), `notified: NAME`, `command started: NAME`, `command ended: NAME`,
/// `check failure: REPORT`, `error: CATALOG/KEY: MESSAGE` (without `: MESSAGE` when it is empty),
/// `log: LINE`, `event error: REPORT`, `reorder: REPORT`. TITLE and TEXT of a message box are always
/// quoted (QuoteText); REPORTs are printed as they are; every other word in capitals is quoted
/// when it needs it (QuoteWord, Platform/JournalWords.h).
QOR_PLATFORM_API std::string DescribeFact(const Fact& fact);

} // namespace qor
