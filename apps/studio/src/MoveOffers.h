// Whether the selected parameter can move up or down among its owner's parameters, as its reorder
// extension answers: asked once per owner (class of parameter, and reorder switch) until the
// product changes, so
// that moving from row to row in a table of a million parameters asks nothing. Qt-free.
#pragma once

#include "Framework/QORBaseUnknown.h"

#include <optional>
#include <string>
#include <vector>

namespace studio {

class StudioSession;

class MoveOffers {
public:
  struct Moves {
    bool up = false;
    bool down = false;
  };
  /// Where the first selected parameter of `session` can move: past the next child that takes
  /// part in reordering on each side, when it takes part itself. None without a selection.
  Moves For(const StudioSession& session);
  /// The product changed (an order, a switch, another product): the next question asks again.
  void Forget() { _known = false; }

private:
  bool _known = false;
  QORBaseUnknown* _owner = nullptr;
  std::string _className;
  /// The session's reorder switch when asked: a switch changed mid-session asks again.
  std::optional<bool> _reorderSwitch;
  std::vector<bool> _takesPart;
  /// The first and last child that takes part (-1 when none does).
  int _first = -1;
  int _last = -1;
  int _position = -1;
};

} // namespace studio
