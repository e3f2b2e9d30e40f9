// Whether the selected parameter can move up or down.
#include "MoveOffers.h"

#include "StudioSession.h"

#include "Platform/ProductTree.h"

#include <algorithm>

namespace studio {

MoveOffers::Moves MoveOffers::For(const StudioSession& session) {
  QORBaseUnknown* leaf = session.SelectedNode(0);
  if (!leaf) return {};
  QORBaseUnknown* owner = qor::tree::OwnerOf(leaf);
  const std::string className = leaf->GetImpl()->IsA();
  const std::optional<bool> reorderSwitch = session.GetSettings().parameterReorder;
  if (!_known || owner != _owner || className != _className || reorderSwitch != _reorderSwitch) {
    // The extension answers for all the owner's children at once: asked again only for another
    // owner, or a parameter of another class (which has an extension of its own).
    const StudioSession::ReorderPlaces places = session.QueryReorderParticipation();
    _known = true;
    _owner = owner;
    _className = className;
    _reorderSwitch = reorderSwitch;
    _takesPart = places.takesPart;
    const auto first = std::find(_takesPart.begin(), _takesPart.end(), true);
    const auto last = std::find(_takesPart.rbegin(), _takesPart.rend(), true);
    _first = first == _takesPart.end() ? -1 : static_cast<int>(first - _takesPart.begin());
    _last = last == _takesPart.rend() ? -1 : static_cast<int>(_takesPart.rend() - last) - 1;
    _position = places.selected;
  } else {
    _position = qor::tree::PositionInOwner(leaf, _position);
  }
  if (_position < 0 || static_cast<std::size_t>(_position) >= _takesPart.size() ||
      !_takesPart[static_cast<std::size_t>(_position)])
    return {};
  return Moves{_first >= 0 && _first<_position, _last> _position};
}

} // namespace studio
