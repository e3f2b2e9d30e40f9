// Plays the monkey's steps, journal commands, in one session of the journal library's executor,
// and checks after each.
#pragma once

#include "HeadlessView.h"
#include "MonkeyChecks.h"

#include "Journal/Executor.h"
#include "Journal/JournalSyntax.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace zundrel {

struct StepOutcome {
  /// Why a person could not have made the step ("" when it was made).
  std::string refused;
  std::optional<MonkeyFailure> failure;
};

class MonkeyPlayer final : private JournalFront {
public:
  /// A fresh session on `model` with `settings`; null with `error` set when it cannot be opened.
  static std::unique_ptr<MonkeyPlayer> Open(const std::filesystem::path& model, const qor::SessionSettings& settings,
                                            std::string& error);

  /// Makes a `select`, `edit` or user-event command, then checks what it caused.
  StepOutcome Play(const JournalCommand& command);
  /// Ends the session; a failure when it left platform objects alive.
  std::optional<MonkeyFailure> Close();

  qor::Product& Product() const { return _executor.OpenSession()->Product(); }

private:
  explicit MonkeyPlayer(const qor::SessionSettings& settings);
  qor::UiView* View() override { return &_view; }
  void Opened(Session& session) override { _checks.emplace(session.Product()); }

  HeadlessView _view;
  JournalExecutor _executor;
  std::optional<MonkeyChecks> _checks;
};

/// A journal command made from its words, as the journal would read it.
JournalCommand MakeCommand(Verb verb, std::vector<std::string> arguments);

} // namespace zundrel
