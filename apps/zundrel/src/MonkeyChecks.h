// What the monkey checks after every event: no check failure or event error, the edit panel's
// combos agree with the lists behind them, every editor shows its panel property, the model is
// unchanged until an OK that passes the command's checks, and a Cancel leaves the parameter as it
// was.
#pragma once

#include "Journal/JournalSyntax.h"

#include "Platform/Facts.h"
#include "Platform/ProductModel.h"
#include "Platform/VolatileLists.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zundrel {

struct MonkeyFailure {
  /// A short name of the check that failed ("lists", "early write", ...): shrinking keeps a
  /// journal only while the same check fails.
  std::string check;
  std::string what;
};

/// Follows one session: the panel opened by `edit`, and what each event caused.
class MonkeyChecks {
public:
  /// Volatile lists alive now belong to earlier sessions: the checks leave them out.
  explicit MonkeyChecks(const qor::Product& product);

  /// Call before `edit` of the parameter at `path`: what the model is while its panel is open.
  void BeforeEdit(const std::string& path);
  /// Checks the state after an event of kind `verb` (Edit for the opening of a panel) that caused
  /// `facts`.
  std::optional<MonkeyFailure> AfterEvent(Verb verb, const std::vector<qor::Fact>& facts);

private:
  std::optional<MonkeyFailure> CheckFacts(Verb verb, const std::vector<qor::Fact>& facts);
  std::optional<MonkeyFailure> CheckModelUnchanged(Verb verb) const;
  std::optional<MonkeyFailure> CheckCommandEnded(Verb verb) const;
  /// The panel of the front-most dialog: its two combos against the volatile lists behind them,
  /// and each editor against the text property of its name. Nothing when no dialog is open.
  std::optional<MonkeyFailure> CheckOpenPanel() const;
  /// With no dialog open, no volatile list of the session may be left alive.
  std::optional<MonkeyFailure> CheckNoListLeft() const;
  /// The volatile lists that the session made and that are alive.
  std::vector<qor::VolatileListView> SessionLists() const;

  const qor::Product& _product;
  std::uint64_t _listsBefore = 0;
  std::string _path;
  std::string _modelBefore;
  std::string _parameterBefore;
  /// An OK passed the command's checks: the parameter may have been written.
  bool _accepted = false;
};

} // namespace zundrel
