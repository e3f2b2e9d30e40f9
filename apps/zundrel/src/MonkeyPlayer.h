// Plays the monkey's steps, journal commands, in one session, and checks after each.
#pragma once

#include "HeadlessView.h"
#include "Journal/JournalSyntax.h"
#include "Journal/Session.h"
#include "MonkeyChecks.h"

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

class MonkeyPlayer {
public:
  /// A fresh session on `model` with `settings`; null with `error` set when it cannot be opened.
  static std::unique_ptr<MonkeyPlayer> Open(const std::filesystem::path& model, const qor::SessionSettings& settings,
                                            std::string& error);

  /// Makes a `select`, `edit` or user-event command, then checks what it caused.
  StepOutcome Play(const JournalCommand& command);
  /// Ends the session; a failure when it left platform objects alive.
  std::optional<MonkeyFailure> Close();

  qor::Product& Product() const { return _session->Product(); }

private:
  MonkeyPlayer() = default;
  std::string Select(const std::vector<std::string>& paths);
  std::string Edit();

  HeadlessView _view;
  std::optional<ObjectAccount> _account;
  std::unique_ptr<Session> _session;
  std::optional<MonkeyChecks> _checks;
};

/// A journal command made from its words, as the journal would read it.
JournalCommand MakeCommand(Verb verb, std::vector<std::string> arguments);

} // namespace zundrel
