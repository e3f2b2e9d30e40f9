// Draws the monkey's next step: the next parameter's panel when none is open, else a random event
// on an enabled, visible control of the open panel, OK or Cancel.
#pragma once

#include "Journal/JournalSyntax.h"
#include "MonkeyTexts.h"

#include "Platform/ProductModel.h"

#include <map>
#include <string>
#include <vector>

namespace zundrel {

/// Every parameter of `product` (aggregated ones included) that may have an edit panel, depth first.
std::vector<std::string> ParameterPaths(const qor::Product& product);

class MonkeyGenerator {
public:
  MonkeyGenerator(MonkeyDice& dice, std::vector<std::string> parameters)
      : _dice(dice), _parameters(std::move(parameters)) {}

  /// The next step for the session as it is now.
  JournalCommand Next();
  /// Tells the outcome of the step Next gave last: whether a panel is open now.
  void Played(const JournalCommand& command, bool panelOpen);
  /// True when every parameter was asked for a panel in a row and none opened one.
  bool NoPanelOpens() const { return _withoutPanel > _parameters.size() + 1; }

  /// How the panels ended so far.
  int Panels() const { return _panels; }
  int Accepted() const { return _accepted; }
  int Cancelled() const { return _cancelled; }
  /// The user events made so far, counted by kind ("type 812, click 301, ..."), most first.
  std::string EventCounts() const;

private:
  JournalCommand NextOnPanel();

  MonkeyDice& _dice;
  std::vector<std::string> _parameters;
  std::size_t _nextParameter = 0;
  bool _selected = false;
  bool _panelOpen = false;
  /// Steps since a panel last opened, to tell a model without any panel.
  std::size_t _withoutPanel = 0;
  // The open panel: how many events it has taken, how long it may last, the OKs it refused.
  int _events = 0;
  int _lifetime = 0;
  int _refusedOks = 0;
  std::string _lastTyped;
  int _panels = 0;
  int _accepted = 0;
  int _cancelled = 0;
  std::map<std::string, int> _eventCounts;
};

} // namespace zundrel
