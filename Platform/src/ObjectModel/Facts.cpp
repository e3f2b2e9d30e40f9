// The session's record of facts, and the one line a transcript prints for each.
#include "Platform/Facts.h"

#include "Platform/JournalWords.h"

#include "ObjectModel/ObjectModelInternals.h"

#include <deque>
#include <mutex>

namespace qor {
namespace {

// Keeps one process-wide list of facts and turns a fact into a line of text. Recording, counting,
// reading and clearing go through the same mutex, while the describing and quoting functions work
// only on the fact or text passed in and take no lock. A caller can note FactCount before an
// action and pass it to FactsSince afterwards to get what was recorded in between, provided that
// ClearFacts has not run meanwhile.
struct FactLog {
  std::mutex mutex;
  std::deque<Fact> facts; // a deque keeps references handed out by FactAt valid as facts arrive
};

FactLog& Log() {
  return objectmodel::ProcessLived<FactLog>();
}

std::string DescribeWrite(const Fact& fact) {
  // Appended piece by piece: prepending a literal to a temporary string (operator+ with the
  // literal first) copies within the string's own buffer, which GCC 12 at -O3 mistakes for an
  // overlapping copy (-Wrestrict).
  std::string line = "write: ";
  line += QuoteWord(fact.path);
  line += ' ';
  line += QuoteWord(fact.operation);
  for (const std::string& argument : fact.arguments) {
    line += ' ';
    line += QuoteWord(argument);
  }
  // Only a negative result is marked; zero and positive results print alike.
  if (fact.result < 0) line += " (failed)";
  return line;
}

std::string DescribeError(const Fact& fact) {
  std::string line = "error: " + fact.text;
  if (!fact.title.empty()) line += ": " + QuoteWord(fact.title);
  return line;
}

} // namespace

void RecordFact(Fact fact) {
  FactLog& log = Log();
  std::lock_guard lock(log.mutex);
  log.facts.push_back(std::move(fact));
}

std::size_t FactCount() {
  FactLog& log = Log();
  std::lock_guard lock(log.mutex);
  return log.facts.size();
}

const Fact& FactAt(std::size_t index) {
  // Answers an index past the end, so callers always get a valid reference. A reference into the
  // deque outlives the lock but ends with ClearFacts.
  static const Fact none{FactKind::Log, {}, {}, 0, {}, {}, {}, 0};
  FactLog& log = Log();
  std::lock_guard lock(log.mutex);
  return index < log.facts.size() ? log.facts[index] : none;
}

std::vector<Fact> FactsSince(std::size_t index) {
  FactLog& log = Log();
  std::lock_guard lock(log.mutex);
  // An index equal to the size means nothing new has arrived; a larger one, possible after
  // ClearFacts, would put the start iterator beyond the end.
  if (index >= log.facts.size()) return {};
  return std::vector<Fact>(log.facts.begin() + static_cast<std::ptrdiff_t>(index), log.facts.end());
}

void ClearFacts() {
  FactLog& log = Log();
  std::lock_guard lock(log.mutex);
  log.facts.clear();
}

std::string DescribeFact(const Fact& fact) {
  switch (fact.kind) {
  case FactKind::Warning:
    return "warning: " + QuoteWord(fact.text);
  case FactKind::MessageBox:
    // Both texts are quoted even when plain, so an empty title keeps its place: icon 1, no title
    // and text Done give message: 1 "" "Done".
    return "message: " + std::to_string(fact.icon) + " " + QuoteText(fact.title) + " " + QuoteText(fact.text);
  case FactKind::Write:
    return DescribeWrite(fact);
  case FactKind::Notification:
    return "notified: " + QuoteWord(fact.operation);
  case FactKind::CommandStarted:
    return "command started: " + QuoteWord(fact.text);
  case FactKind::CommandEnded:
    return "command ended: " + QuoteWord(fact.text);
  case FactKind::CheckFailure:
    return "check failure: " + fact.text;
  case FactKind::Error:
    return DescribeError(fact);
  case FactKind::Log:
    return "log: " + QuoteWord(fact.text);
  case FactKind::EventError:
    return "event error: " + fact.text;
  case FactKind::Reorder:
    return "reorder: " + fact.text;
  }
  return "fact: " + fact.text;
}

} // namespace qor
