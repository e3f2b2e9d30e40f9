// What a repository's writing call answers, made in one place.
#pragma once

#include "Platform/Repository.h"

#include <cstdint>
#include <string>
#include <utility>

namespace qor::repository {

inline CommitOutcome Outcome(CommitOutcome::Result result, std::string message, std::int64_t revision = 0) {
  CommitOutcome outcome;
  outcome.result = result;
  outcome.message = std::move(message);
  outcome.revision = revision;
  return outcome;
}

} // namespace qor::repository
