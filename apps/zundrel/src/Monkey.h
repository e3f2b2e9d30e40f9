// The monkey: a randomized session that opens the edit panel of each parameter of a model in turn
// and makes random events on it that a person could make, checking the session after every event.
// A failure is reported with its seed and the shortest journal found that still makes it.
#pragma once

#include "Platform/Settings.h"

#include <cstdint>
#include <filesystem>
#include <ostream>

namespace zundrel {

struct MonkeyOptions {
  std::uint64_t seed = 1;
  /// User events to make (selecting and opening a panel are not counted).
  long events = 1000;
  /// The model; empty: the bracket sample beside the resources.
  std::filesystem::path model;
};

/// Runs the session, its sessions on `settings`. Status 0 when every check held, 1 when one failed (the seed, the
/// failure and the shortest journal are printed on `out`), 2 when the session cannot run (a refused model, no module,
/// no parameter that opens a panel), with the reason on `errors`.
int RunMonkey(const MonkeyOptions& options, const qor::SessionSettings& settings, std::ostream& out,
              std::ostream& errors);

} // namespace zundrel
