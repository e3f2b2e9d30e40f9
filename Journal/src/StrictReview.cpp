// The strict rules, one per kind of fact that a journal must name.
#include "Journal/StrictReview.h"

#include <utility>

namespace zundrel {
namespace {

StrictProblem UnnamedCheck(const qor::Fact& fact, int line) {
  return {line, "check failure that no 'expect checks' names: " + fact.text};
}

StrictProblem UnnamedRefusal(const qor::Fact& fact, int line) {
  return {line, "formula refused that no 'expect errors' names: " + fact.text + ": " + fact.title};
}

} // namespace

void StrictReview::Caused(const JournalCommand& command, const std::vector<qor::Fact>& facts) {
  _checks.clear();
  _refusals.clear();
  for (const qor::Fact& fact : facts)
    if (fact.kind == qor::FactKind::CheckFailure) _checks.push_back(UnnamedCheck(fact, command.line));
  // A formula line that is refused says so, as a check failure does: a journal that meant its
  // formula to hold cannot pass without a word.
  if (command.verb != Verb::Formula) return;
  for (const qor::Fact& fact : facts)
    if (fact.kind == qor::FactKind::Error && fact.text.starts_with("Formula/"))
      _refusals.push_back(UnnamedRefusal(fact, command.line));
}

void StrictReview::Named(const Expectation& expectation) {
  if (expectation.kind == ExpectKind::Checks) _checks.clear();
  if (expectation.kind == ExpectKind::Errors) _refusals.clear();
}

std::vector<StrictProblem> StrictReview::Unnamed() {
  std::vector<StrictProblem> problems = std::exchange(_checks, {});
  for (StrictProblem& refusal : std::exchange(_refusals, {}))
    problems.push_back(std::move(refusal));
  return problems;
}

std::vector<StrictProblem> StrictReview::Unnameable(const std::vector<qor::Fact>& facts, int line) {
  std::vector<StrictProblem> problems;
  for (const qor::Fact& fact : facts)
    if (fact.kind == qor::FactKind::CheckFailure) problems.push_back(UnnamedCheck(fact, line));
  return problems;
}

} // namespace zundrel
