// The three-way merge of product states.
//
// Each node of the ancestor is looked up once on each side; a node one side left as it was is
// taken from the other as it is, so that only the nodes both sides changed are read field by field.
// Orders are merged once every node's presence is known, since a child kept or dropped by the merge
// decides what its owner's order holds.
#include "Platform/ProductMerge.h"

#include "Platform/ProductCompare.h"
#include "Revisions/EntryJson.h"
#include "Revisions/FieldTexts.h"
#include "Revisions/MergeResolutions.h"
#include "Revisions/OrderLists.h"
#include "Revisions/OrderMerge.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace qor {

namespace {

const std::vector<std::string> kNoIds;

EntryJson ReadObject(const std::string* text) {
  if (!text) return EntryJson::object();
  EntryJson value = EntryJson::parse(*text, nullptr, false);
  return value.is_object() ? value : EntryJson::object();
}

const EntryJson* FieldIn(const EntryJson& entry, const std::string& field) {
  const auto found = entry.find(field);
  return found == entry.end() ? nullptr : &*found;
}

bool SameValue(const EntryJson* a, const EntryJson* b) {
  return a == b || (a && b && *a == *b);
}

std::optional<std::string> TextOf(const EntryJson* value) {
  return value ? std::optional<std::string>(JsonText(*value)) : std::nullopt;
}

std::string IdsJson(const std::vector<std::string>& ids) {
  return JsonText(EntryJson(ids));
}

std::string PublicationsJson(const std::vector<PublicationState>& publications) {
  EntryJson list = EntryJson::array();
  for (const PublicationState& publication : publications)
    list.push_back({{"name", publication.name}, {"target", publication.target}});
  return JsonText(list);
}

/// The three versions of one node (null where a side lacks it).
struct NodeSides {
  const NodeState* ancestor = nullptr;
  const NodeState* ours = nullptr;
  const NodeState* theirs = nullptr;

  const NodeState* Of(MergeSide side) const { return side == MergeSide::Ours ? ours : theirs; }
};

/// A merged node whose orders wait until every node's presence is known.
struct PendingOrders {
  std::size_t node;
  NodeSides sides;
};

class Merger {
public:
  Merger(const ProductState& ancestor, const ProductState& ours, const ProductState& theirs,
         const std::vector<MergeResolution>& resolutions)
      : _ancestor(ancestor), _ours(ours), _theirs(theirs), _resolutions(resolutions) {}

  MergeOutcome Run() {
    const NodeState* root = _ancestor.Root();
    if (!root || !_ours.Root() || !_theirs.Root() || _ours.Root()->path != root->path ||
        _theirs.Root()->path != root->path) {
      _outcome.error = "the three states are not of one product: their roots differ";
      return std::move(_outcome);
    }
    _rootPath = root->path;
    LookUp();
    if (_membershipChanged) MarkChangedSubtrees();
    MergeNodes();
    MergeOrders();
    MergePublications();
    MergeSettings();
    if (_membershipChanged) CheckReferences();
    Finish();
    return std::move(_outcome);
  }

private:
  // ---- Finding each node on each side ----

  void LookUp() {
    const std::vector<NodeState>& nodes = _ancestor.Nodes();
    _sides.resize(nodes.size());
    std::size_t inOurs = 0;
    std::size_t inTheirs = 0;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      NodeSides& sides = _sides[i];
      sides.ancestor = &nodes[i];
      sides.ours = _ours.Find(nodes[i].path);
      sides.theirs = _theirs.Find(nodes[i].path);
      inOurs += sides.ours != nullptr;
      inTheirs += sides.theirs != nullptr;
    }
    // Every node of a side found from the ancestor is a different one: a side holds more only
    // when it added some.
    if (_ours.Nodes().size() > inOurs) CollectAdded(_ours, _addedOurs);
    if (_theirs.Nodes().size() > inTheirs) CollectAdded(_theirs, _addedTheirs);
    _membershipChanged =
        inOurs < nodes.size() || inTheirs < nodes.size() || !_addedOurs.empty() || !_addedTheirs.empty();
  }

  void CollectAdded(const ProductState& side, std::vector<const NodeState*>& added) {
    for (const NodeState& node : side.Nodes())
      if (!_ancestor.Find(node.path)) added.push_back(&node);
  }

  // ---- What each side changed at or under a node, for the removals of the other ----

  static void Mark(std::unordered_set<std::string>& marked, std::string_view path) {
    while (!path.empty() && marked.emplace(path).second)
      path = OwnerOf(path);
  }

  static std::string NavigationTarget(const NodeState& node) {
    if (node.kind != NodeKind::Navigation) return "";
    const EntryJson entry = ReadObject(&node.entry);
    const auto target = entry.find("navigationOf");
    return target != entry.end() && target->is_string() ? target->get<std::string>() : "";
  }

  /// The paths at or under which `side` changed an entry, reordered, added, or newly referred to a
  /// node (a publication or a navigation instance): removing one of them on the other side is no
  /// plain removal. Dropping children is no change of their owner here.
  void MarkChangedSubtrees(MergeSide which, const ProductState& side, const std::vector<const NodeState*>& added,
                           std::unordered_set<std::string>& marked) {
    for (const NodeSides& sides : _sides) {
      const NodeState* node = sides.Of(which);
      if (!node) continue;
      const NodeState& old = *sides.ancestor;
      if (node->kind != old.kind || node->entry != old.entry || Reordered(old.order, node->order) ||
          Reordered(old.children, node->children))
        Mark(marked, node->path);
      if (node->kind == NodeKind::Navigation && node->entry != old.entry) {
        const std::string target = NavigationTarget(*node);
        if (target != NavigationTarget(old)) Mark(marked, target);
      }
    }
    for (const NodeState* node : added) {
      Mark(marked, node->path);
      Mark(marked, NavigationTarget(*node));
    }
    std::unordered_set<std::string_view> published;
    for (const PublicationState& publication : _ancestor.publications)
      published.insert(publication.target);
    for (const PublicationState& publication : side.publications)
      if (!published.count(publication.target)) Mark(marked, publication.target);
  }

  void MarkChangedSubtrees() {
    MarkChangedSubtrees(MergeSide::Ours, _ours, _addedOurs, _changedByOurs);
    MarkChangedSubtrees(MergeSide::Theirs, _theirs, _addedTheirs, _changedByTheirs);
  }

  // ---- Conflicts ----

  void Record(MergeConflict conflict, std::size_t rank) {
    (conflict.taken ? _resolved : _conflicts).emplace_back(rank, std::move(conflict));
  }

  /// The conflict of a field, shown in the display units of each side's entry.
  MergeConflict FieldConflict(const std::string& path, const std::string& field, const EntryJson* ancestor,
                              const EntryJson* ours, const EntryJson* theirs, const EntryJson& ancestorEntry,
                              const EntryJson& oursEntry, const EntryJson& theirsEntry) {
    MergeConflict conflict;
    conflict.path = path;
    conflict.field = field;
    conflict.ancestor = TextOf(ancestor);
    conflict.ours = TextOf(ours);
    conflict.theirs = TextOf(theirs);
    conflict.shownAncestor = ShownField(field, ancestor, ancestorEntry);
    conflict.shownOurs = ShownField(field, ours, oursEntry);
    conflict.shownTheirs = ShownField(field, theirs, theirsEntry);
    ShowApart({{&conflict.shownAncestor, conflict.ancestor.value_or("")},
               {&conflict.shownOurs, conflict.ours.value_or("")},
               {&conflict.shownTheirs, conflict.theirs.value_or("")}});
    conflict.taken = ResolvedSide(_resolutions, path, field);
    return conflict;
  }

  /// Merges fields of three JSON objects; conflicts go to `rank`.
  std::string MergeFields(const std::string& path, const std::vector<std::string>& fields, const EntryJson& ancestor,
                          const EntryJson& ours, const EntryJson& theirs, std::size_t rank) {
    EntryJson merged = EntryJson::object();
    for (const std::string& field : fields) {
      const EntryJson* a = FieldIn(ancestor, field);
      const EntryJson* o = FieldIn(ours, field);
      const EntryJson* t = FieldIn(theirs, field);
      const EntryJson* taken = o;
      if (SameValue(o, t) || SameValue(t, a)) {
        taken = o;
      } else if (SameValue(o, a)) {
        taken = t;
      } else {
        MergeConflict conflict = FieldConflict(path, field, a, o, t, ancestor, ours, theirs);
        taken = conflict.taken == MergeSide::Theirs ? t : o;
        Record(std::move(conflict), rank);
      }
      if (taken) merged[field] = *taken;
    }
    return JsonText(merged);
  }

  std::string MergeEntries(const NodeSides& sides, std::size_t rank) {
    const std::string* ancestor = sides.ancestor ? &sides.ancestor->entry : nullptr;
    const std::string& ours = sides.ours->entry;
    const std::string& theirs = sides.theirs->entry;
    if (ours == theirs || (ancestor && theirs == *ancestor)) return ours;
    if (ancestor && ours == *ancestor) return theirs;
    const EntryJson a = ReadObject(ancestor);
    const EntryJson o = ReadObject(&ours);
    const EntryJson t = ReadObject(&theirs);
    return MergeFields(sides.ours->path, EntryFieldsOf(sides.ours->kind, {&a, &o, &t}), a, o, t, rank);
  }

  /// How a side's node compares with the ancestor's, for a conflict of the node as a whole.
  std::string ShownNode(const NodeState* node, const NodeState* ancestor,
                        const std::unordered_set<std::string>& changed) const {
    if (!node) return ancestor ? "removed" : "none";
    if (!ancestor) return "added " + std::string(NodeKindName(node->kind));
    if (node->kind != ancestor->kind) return std::string(NodeKindName(node->kind));
    if (!(*node == *ancestor)) return "changed";
    return changed.count(node->path) ? "changed under it" : "unchanged";
  }

  /// A node removed on one side and changed on the other, or added as two kinds: the side taken
  /// decides the node and all it holds.
  MergeSide WholeNodeConflict(const NodeSides& sides, const std::string& path, std::size_t rank) {
    MergeConflict conflict;
    conflict.path = path;
    if (sides.ancestor) conflict.ancestor = sides.ancestor->entry;
    if (sides.ours) conflict.ours = sides.ours->entry;
    if (sides.theirs) conflict.theirs = sides.theirs->entry;
    conflict.shownAncestor = sides.ancestor ? std::string(NodeKindName(sides.ancestor->kind)) : "none";
    conflict.shownOurs = ShownNode(sides.ours, sides.ancestor, _changedByOurs);
    conflict.shownTheirs = ShownNode(sides.theirs, sides.ancestor, _changedByTheirs);
    conflict.taken = ResolvedSide(_resolutions, path, "");
    const MergeSide side = conflict.taken.value_or(MergeSide::Ours);
    _wholeSubtrees.emplace(path, side);
    Record(std::move(conflict), rank);
    return side;
  }

  // ---- Nodes ----

  /// The side that decides a node lying under a node taken whole, if it does.
  std::optional<MergeSide> GoverningSide(std::string_view path) const {
    if (_wholeSubtrees.empty()) return std::nullopt;
    for (std::string_view owner = OwnerOf(path); !owner.empty(); owner = OwnerOf(owner)) {
      auto found = _wholeSubtrees.find(std::string(owner));
      if (found != _wholeSubtrees.end()) return found->second;
    }
    return std::nullopt;
  }

  void Keep(const NodeState& node) { _merged.push_back(node); }

  /// A node of both sides, of one kind: entries and orders merged.
  void KeepMerged(const NodeSides& sides) {
    const std::size_t rank = _merged.size();
    NodeState node;
    node.path = sides.ours->path;
    node.kind = sides.ours->kind;
    node.entry = MergeEntries(sides, rank);
    _merged.push_back(std::move(node));
    _pending.push_back({rank, sides});
  }

  void Drop(const std::string& path) { _absent.insert(path); }

  void MergeAncestorNode(const NodeSides& sides) {
    const NodeState& old = *sides.ancestor;
    if (std::optional<MergeSide> governing = GoverningSide(old.path)) {
      if (const NodeState* node = sides.Of(*governing)) {
        Keep(*node);
      } else {
        Drop(old.path);
      }
      return;
    }
    const NodeState* ours = sides.ours;
    const NodeState* theirs = sides.theirs;
    if (ours && theirs) {
      if (ours->kind == old.kind && theirs->kind == old.kind) {
        // Where children joined or left, an owner's orders are merged whatever the sides did,
        // so that they hold exactly the children the merge keeps.
        if (!_membershipChanged || !HoldsAny(sides)) {
          if (*ours == *theirs || *theirs == old) return Keep(*ours);
          if (*ours == old) return Keep(*theirs);
        }
        return KeepMerged(sides);
      }
      if (*ours == *theirs || *theirs == old) return Keep(*ours);
      if (*ours == old) return Keep(*theirs);
    } else if (!ours && !theirs) {
      return Drop(old.path);
    } else if (!ours && !_changedByTheirs.count(old.path)) {
      return Drop(old.path);
    } else if (!theirs && !_changedByOurs.count(old.path)) {
      return Drop(old.path);
    }
    const MergeSide side = WholeNodeConflict(sides, old.path, _merged.size());
    if (const NodeState* node = sides.Of(side)) {
      Keep(*node);
    } else {
      Drop(old.path);
    }
  }

  void MergeAddedNode(const NodeState& node, MergeSide side) {
    const NodeState* other = (side == MergeSide::Ours ? _theirs : _ours).Find(node.path);
    // A node both sides added is merged when the first of them comes.
    if (other && side == MergeSide::Theirs) return;
    if (std::optional<MergeSide> governing = GoverningSide(node.path)) {
      const NodeState* kept = *governing == side ? &node : other;
      if (kept) KeepAdded(*kept);
      return;
    }
    if (!other) return KeepAdded(node);
    const NodeSides sides{nullptr, &node, other};
    _added.insert(node.path);
    if (node.kind == other->kind) return KeepMerged(sides);
    const MergeSide taken = WholeNodeConflict(sides, node.path, _merged.size());
    Keep(taken == MergeSide::Ours ? node : *other);
  }

  void KeepAdded(const NodeState& node) {
    _added.insert(node.path);
    Keep(node);
  }

  static bool HoldsAny(const NodeSides& sides) {
    for (const NodeState* node : {sides.ancestor, sides.ours, sides.theirs})
      if (node && (!node->order.empty() || !node->children.empty())) return true;
    return false;
  }

  void MergeNodes() {
    _merged.reserve(_sides.size() + _addedOurs.size() + _addedTheirs.size());
    for (const NodeSides& sides : _sides)
      MergeAncestorNode(sides);
    for (const NodeState* node : _addedOurs)
      MergeAddedNode(*node, MergeSide::Ours);
    for (const NodeState* node : _addedTheirs)
      MergeAddedNode(*node, MergeSide::Theirs);
  }

  // ---- Orders ----

  bool Present(const std::string& path) const {
    if (!_membershipChanged) return true;
    if (_added.count(path)) return true;
    return _ancestor.Find(path) && !_absent.count(path);
  }

  std::vector<std::string> MergeList(const NodeSides& sides, const std::vector<std::string> NodeState::*list,
                                     std::string_view field, std::size_t rank) {
    const std::vector<std::string>& ancestor = sides.ancestor ? sides.ancestor->*list : kNoIds;
    const std::vector<std::string>& ours = sides.ours->*list;
    const std::vector<std::string>& theirs = sides.theirs->*list;
    if (!_membershipChanged) {
      if (ours == theirs || theirs == ancestor) return ours;
      if (ours == ancestor) return theirs;
    } else if (ours == theirs && theirs == ancestor) {
      return ours;
    }
    const std::string& path = sides.ours->path;
    const std::optional<MergeSide> resolution = ResolvedSide(_resolutions, path, field);
    OrderMerge merged =
        MergeOrder(ancestor, ours, theirs, resolution, [&](const std::string& id) { return Present(path + "/" + id); });
    if (merged.conflict) {
      MergeConflict conflict;
      conflict.path = path;
      conflict.field = std::string(field);
      if (sides.ancestor) conflict.ancestor = IdsJson(ancestor);
      conflict.ours = IdsJson(ours);
      conflict.theirs = IdsJson(theirs);
      conflict.shownAncestor = sides.ancestor ? ShownIds(ancestor) : "none";
      conflict.shownOurs = ShownIds(ours);
      conflict.shownTheirs = ShownIds(theirs);
      conflict.taken = resolution;
      Record(std::move(conflict), rank);
    }
    return std::move(merged.ids);
  }

  void MergeOrders() {
    for (const PendingOrders& pending : _pending) {
      NodeState& node = _merged[pending.node];
      node.order = MergeList(pending.sides, &NodeState::order, kOrderField, pending.node);
      node.children = MergeList(pending.sides, &NodeState::children, kChildrenField, pending.node);
    }
  }

  // ---- Publications and settings ----

  MergeConflict PublicationsConflict(std::optional<MergeSide> taken) const {
    MergeConflict conflict;
    conflict.path = _rootPath;
    conflict.field = std::string(kPublicationsField);
    conflict.ancestor = PublicationsJson(_ancestor.publications);
    conflict.ours = PublicationsJson(_ours.publications);
    conflict.theirs = PublicationsJson(_theirs.publications);
    conflict.shownAncestor = ShownPublications(_ancestor.publications);
    conflict.shownOurs = ShownPublications(_ours.publications);
    conflict.shownTheirs = ShownPublications(_theirs.publications);
    conflict.taken = taken;
    return conflict;
  }

  void MergePublications() {
    const auto& ancestor = _ancestor.publications;
    const auto& ours = _ours.publications;
    const auto& theirs = _theirs.publications;
    if (ours == theirs || theirs == ancestor) {
      _publications = ours;
    } else if (ours == ancestor) {
      _publications = theirs;
    } else {
      MergeConflict conflict = PublicationsConflict(ResolvedSide(_resolutions, _rootPath, kPublicationsField));
      _publications = conflict.taken == MergeSide::Theirs ? theirs : ours;
      Record(std::move(conflict), 0);
    }
  }

  void MergeSettings() {
    const std::string& ancestor = _ancestor.settings;
    const std::string& ours = _ours.settings;
    const std::string& theirs = _theirs.settings;
    if (ours == theirs || theirs == ancestor) {
      _settings = ours;
    } else if (ours == ancestor) {
      _settings = theirs;
    } else {
      const EntryJson a = ReadObject(&ancestor);
      const EntryJson o = ReadObject(&ours);
      const EntryJson t = ReadObject(&theirs);
      _settings = MergeFields("", SettingsFieldsOf({&a, &o, &t}), a, o, t, 0);
    }
  }

  // ---- References into what the merge removed ----

  bool PublicationsStand(const std::vector<PublicationState>& publications, std::string& dangling) const {
    for (const PublicationState& publication : publications) {
      if (Present(publication.target)) continue;
      dangling = publication.target;
      return false;
    }
    return true;
  }

  void CheckPublications() {
    std::string dangling;
    if (PublicationsStand(_publications, dangling)) return;
    const std::optional<MergeSide> side = ResolvedSide(_resolutions, _rootPath, kPublicationsField);
    if (side) {
      const auto& chosen = *side == MergeSide::Ours ? _ours.publications : _theirs.publications;
      if (PublicationsStand(chosen, dangling)) {
        _publications = chosen;
        return;
      }
    }
    // A choice that leaves them dangling is no resolution: the conflict stays.
    MergeConflict conflict = PublicationsConflict(std::nullopt);
    conflict.reason = "publishes " + dangling + ", which the merge removes";
    Record(std::move(conflict), 0);
  }

  void CheckNavigation(NodeState& node, std::size_t rank) {
    const std::string target = NavigationTarget(node);
    if (target.empty() || Present(target)) return;
    const NodeSides sides{_ancestor.Find(node.path), _ours.Find(node.path), _theirs.Find(node.path)};
    if (std::optional<MergeSide> side = ResolvedSide(_resolutions, node.path, "navigationOf")) {
      const NodeState* chosen = sides.Of(*side);
      const std::string chosenTarget = chosen ? NavigationTarget(*chosen) : "";
      if (!chosenTarget.empty() && Present(chosenTarget)) {
        EntryJson entry = ReadObject(&node.entry);
        entry["navigationOf"] = chosenTarget;
        node.entry = JsonText(entry);
        return;
      }
    }
    const EntryJson a = ReadObject(sides.ancestor ? &sides.ancestor->entry : nullptr);
    const EntryJson o = ReadObject(sides.ours ? &sides.ours->entry : nullptr);
    const EntryJson t = ReadObject(sides.theirs ? &sides.theirs->entry : nullptr);
    const std::string field = "navigationOf";
    MergeConflict conflict =
        FieldConflict(node.path, field, FieldIn(a, field), FieldIn(o, field), FieldIn(t, field), a, o, t);
    conflict.taken.reset();
    conflict.reason = "refers to " + target + ", which the merge removes";
    Record(std::move(conflict), rank);
  }

  void CheckReferences() {
    CheckPublications();
    for (std::size_t i = 0; i < _merged.size(); ++i)
      if (_merged[i].kind == NodeKind::Navigation) CheckNavigation(_merged[i], i);
  }

  // ---- The outcome ----

  static std::vector<MergeConflict> InOrder(std::vector<std::pair<std::size_t, MergeConflict>>& ranked) {
    std::stable_sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<MergeConflict> conflicts;
    conflicts.reserve(ranked.size());
    for (auto& [rank, conflict] : ranked)
      conflicts.push_back(std::move(conflict));
    return conflicts;
  }

  void Finish() {
    ProductState& state = _outcome.merged;
    state.settings = std::move(_settings);
    state.publications = std::move(_publications);
    for (NodeState& node : _merged)
      state.Add(std::move(node));
    _outcome.conflicts = InOrder(_conflicts);
    _outcome.resolved = InOrder(_resolved);
  }

  const ProductState& _ancestor;
  const ProductState& _ours;
  const ProductState& _theirs;
  const std::vector<MergeResolution>& _resolutions;
  std::string _rootPath;

  /// By node of the ancestor, in its order.
  std::vector<NodeSides> _sides;
  std::vector<const NodeState*> _addedOurs;
  std::vector<const NodeState*> _addedTheirs;
  /// Some node is added or removed somewhere: presence must be looked up, orders filtered by it.
  bool _membershipChanged = false;
  std::unordered_set<std::string> _changedByOurs;
  std::unordered_set<std::string> _changedByTheirs;
  /// Nodes taken with all they hold from one side, by a conflict of the node as a whole.
  std::unordered_map<std::string, MergeSide> _wholeSubtrees;
  /// Nodes of the ancestor the merge leaves out, and nodes it takes that the ancestor lacks.
  std::unordered_set<std::string> _absent;
  std::unordered_set<std::string> _added;

  std::vector<NodeState> _merged;
  std::vector<PendingOrders> _pending;
  std::vector<PublicationState> _publications;
  std::string _settings;
  /// Conflicts with the place of their node in the merged state, for the model file's order.
  std::vector<std::pair<std::size_t, MergeConflict>> _conflicts;
  std::vector<std::pair<std::size_t, MergeConflict>> _resolved;
  MergeOutcome _outcome;
};

} // namespace

MergeOutcome MergeStates(const ProductState& ancestor, const ProductState& ours, const ProductState& theirs,
                         const std::vector<MergeResolution>& resolutions) {
  return Merger(ancestor, ours, theirs, resolutions).Run();
}

} // namespace qor
