// Evaluates a journal's expectations against the session now and what the previous command caused.
#pragma once

#include "Comparison.h"
#include "JournalSyntax.h"
#include "Session.h"

#include "Platform/Facts.h"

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
