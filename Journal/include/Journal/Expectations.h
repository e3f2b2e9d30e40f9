// Evaluates a journal's expectations against the session now and what the previous command caused,
// for every front end that replays journals.
#pragma once

#include "Journal/Comparison.h"
#include "Journal/JournalSyntax.h"
#include "Journal/Session.h"

#include "Platform/Facts.h"
#include "Platform/Reorder.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zundrel {

/// The answer of the last `reorder validate`.
struct ReorderAnswer {
  /// The reorderable object's path; empty when the selection was refused.
  std::string path;
  int type = 0;
};

/// The answer as `expect reorderable` compares it, taken when the validation ran: the path of the
/// reorderable object in `product` (none when refused) and its type.
ReorderAnswer AnswerOf(const qor::ReorderValidation& validation, const qor::Product& product);

/// What the last command that was no expectation caused: the facts recorded while it ran.
class CausedFacts {
public:
  /// Call before such a command runs.
  void Begin();
  /// Call when it has run; expectations after it look at what it caused, never at what they caused.
  void End();
  std::vector<qor::Fact> Facts() const;

private:
  std::size_t _begin = 0;
  std::size_t _end = 0;
};

struct ExpectationContext {
  const Session& session;
  /// The facts caused by the previous command that was not an expectation.
  const std::vector<qor::Fact>& facts;
  /// Unset until a `reorder validate` has run in the session.
  const std::optional<ReorderAnswer>& reorder;
};

/// Whether `expectation` holds, with what it expected and what was found.
Verdict Evaluate(const Expectation& expectation, const ExpectationContext& context);

} // namespace zundrel
