// The strict rules, one per kind of fact that a journal must name.
#include "Journal/StrictReview.h"

#include <utility>

namespace zundrel {
namespace {

StrictProblem UnnamedCheck(const qor::Fact& fact, int line) {
  return {line, "check failure that no 'expect checks' names: " + fact.text};
}

} // namespace

void StrictReview::Caused(const JournalCommand& command, const std::vector<qor::Fact>& facts) {
  _checks.clear();
  for (const qor::Fact& fact : facts)
    if (fact.kind == qor::FactKind::CheckFailure) _checks.push_back(UnnamedCheck(fact, command.line));
  // A refused `formula` line is held to its `expect errors` here too, once journals have formulas.
}

void StrictReview::Named(const Expectation& expectation) {
  if (expectation.kind == ExpectKind::Checks) _checks.clear();
}

std::vector<StrictProblem> StrictReview::Unnamed() {
  return std::exchange(_checks, {});
}

std::vector<StrictProblem> StrictReview::Unnameable(const std::vector<qor::Fact>& facts, int line) {
  std::vector<StrictProblem> problems;
  for (const qor::Fact& fact : facts)
    if (fact.kind == qor::FactKind::CheckFailure) problems.push_back(UnnamedCheck(fact, line));
  return problems;
}

} // namespace zundrel
