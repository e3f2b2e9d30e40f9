// The dependency graph of formulas: edges kept from both ends, searches that visit only what lies
// downstream of a change, and strongly connected components for the cycles of a loaded product.
#include "Formula/DependencyGraph.h"

#include <algorithm>

namespace qor::formula {

namespace {

/// The keys once each, in the order of their first appearance.
std::vector<ParameterKey> Distinct(std::span<const ParameterKey> keys) {
  // Most formulas read a few parameters: compared pairwise, without sorting.
  if (keys.size() <= 16) {
    // Each key is looked for among those already kept, so 7, 3, 7 gives 7, 3.
    std::vector<ParameterKey> distinct;
    distinct.reserve(keys.size());
    for (ParameterKey key : keys)
      if (std::find(distinct.begin(), distinct.end(), key) == distinct.end()) distinct.push_back(key);
    return distinct;
  }
  // Sorting by key and then position puts the first appearance of a key at the head of its run,
  // and `unique` keeps that head. The second sort restores the order of appearance: 5, 2, 5
  // becomes (2,1), (5,0), (5,2), then (2,1), (5,0), and comes out as 5, 2.
  std::vector<std::pair<ParameterKey, std::size_t>> sorted;
  sorted.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i)
    sorted.emplace_back(keys[i], i);
  std::sort(sorted.begin(), sorted.end());
  sorted.erase(
      std::unique(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first == b.first; }),
      sorted.end());
  std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
  std::vector<ParameterKey> distinct;
  distinct.reserve(sorted.size());
  for (const auto& [key, position] : sorted)
    distinct.push_back(key);
  return distinct;
}

} // namespace

std::uint32_t DependencyGraph::Find(ParameterKey key) const {
  return _index.Find(key);
}

// May grow `_nodes`, so a reference to a node must not be held across this call; callers keep node
// numbers instead.
std::uint32_t DependencyGraph::FindOrAdd(ParameterKey key) {
  // A released slot is used before the list grows. The slot is only proposed here: it is taken
  // from `_free` or appended once the index has accepted it for a new key.
  const std::uint32_t next = _free.empty() ? static_cast<std::uint32_t>(_nodes.size()) : _free.back();
  const std::uint32_t node = _index.Insert(key, next);
  if (node != next) return node;
  if (_free.empty())
    _nodes.emplace_back();
  else
    _free.pop_back();
  // Only these two fields need setting on a reused slot: a node is released only when it has no
  // formula, no edges and no cycle group. Old search marks carry earlier generations.
  Node& fresh = _nodes[node];
  fresh.key = key;
  fresh.inUse = true;
  return node;
}

void DependencyGraph::ReleaseIfUnused(std::uint32_t node) {
  Node& n = _nodes[node];
  // A node still listed in a cycle group must stay, or its slot could pass to another key while
  // the group names it. The test of `inUse` lets callers release a node twice without its slot
  // entering `_free` twice.
  if (!n.inUse || n.hasFormula || !n.readers.empty() || !n.inputs.empty() || n.cycleGroup != kNone) return;
  _index.Erase(n.key);
  n.inUse = false;
  _free.push_back(node);
}

// Gives a search a fresh number to mark nodes with, so that the marks of earlier searches need no
// clearing. Zero is never given, as new nodes carry it for "not visited".
std::uint32_t DependencyGraph::NextGeneration() const {
  if (++_generation == 0) {
    // After four billion searches the marks start again from a clean slate.
    for (const Node& node : _nodes) {
      node.visit = 0;
      node.target = 0;
    }
    _generation = 1;
  }
  return _generation;
}

// Each edge leaves the list of readers in constant time: the last reader takes its place. With
// readers A, B, C and A going, C moves to place 0 and C's own edge is told so. The former inputs
// are returned rather than released, as the caller may still need them; `hasFormula` is left to
// the caller too.
std::vector<std::uint32_t> DependencyGraph::RemoveInputs(std::uint32_t node) {
  std::vector<Edge> inputs = std::move(_nodes[node].inputs);
  _nodes[node].inputs.clear();
  std::vector<std::uint32_t> former;
  former.reserve(inputs.size());
  for (const Edge& input : inputs) {
    std::vector<Edge>& readers = _nodes[input.node].readers;
    const Edge last = readers.back();
    readers[input.back] = last;
    // The reader moved into the freed place learns its new place; the edge itself is the only
    // one of this node in that list, so a moved edge is never one of those being removed.
    if (input.back != readers.size() - 1) _nodes[last.node].inputs[last.back].back = input.back;
    readers.pop_back();
    former.push_back(input.node);
  }
  return former;
}

// Expects `inputs` without repeats, since RemoveInputs relies on a node standing at most once in a
// list of readers. All nodes must exist already: nothing is added here, so the reference `n` holds
// throughout.
void DependencyGraph::Replace(std::uint32_t node, std::span<const std::uint32_t> inputs) {
  const std::vector<std::uint32_t> former = RemoveInputs(node);
  Node& n = _nodes[node];
  // Counted only when the node had no formula before; replacing one leaves the count alone.
  if (!n.hasFormula) ++_formulas;
  n.hasFormula = true;
  n.inputs.reserve(inputs.size());
  for (std::uint32_t input : inputs) {
    std::vector<Edge>& readers = _nodes[input].readers;
    // The two halves of the edge point at each other: this one stores the place the reader is
    // about to take, the next one the place just taken here. Every later change of either list
    // must keep the pair in step.
    _nodes[node].inputs.push_back({input, static_cast<std::uint32_t>(readers.size())});
    readers.push_back({node, static_cast<std::uint32_t>(_nodes[node].inputs.size() - 1)});
  }
  // Released only now: an input may be read again by the new formula.
  for (std::uint32_t input : former)
    ReleaseIfUnused(input);
}

std::vector<ParameterKey> DependencyGraph::SetFormula(ParameterKey key, std::span<const ParameterKey> inputs) {
  const std::vector<ParameterKey> distinct = Distinct(inputs);
  // A formula reading itself is the shortest cycle there is, and the search below would not report
  // it, because it starts with `key` already visited.
  if (std::find(distinct.begin(), distinct.end(), key) != distinct.end()) return {key};
  const std::uint32_t self = Find(key);
  // A cycle would run from the formula down through what reads it to one of its new inputs: the
  // search visits only the formulas downstream of this one.
  if (self != kNone && !_nodes[self].readers.empty()) {
    // The new inputs are marked first, so that the search tests a node in one comparison instead
    // of looking through the list of inputs.
    const std::uint32_t targets = NextGeneration();
    bool anyTarget = false;
    for (ParameterKey input : distinct) {
      const std::uint32_t node = Find(input);
      // An input without a node has no edges and so cannot lie downstream of `key`.
      if (node == kNone) continue;
      _nodes[node].target = targets;
      anyTarget = true;
    }
    if (anyTarget) {
      const std::uint32_t generation = NextGeneration();
      // Breadth first, with the vector as the queue, so the first input met lies at the end of a
      // shortest path. The old inputs of `key` need not be taken out beforehand: `self` is already
      // marked, so no path goes on through it again.
      std::vector<std::uint32_t> queue{self};
      _nodes[self].visit = generation;
      _nodes[self].parent = kNone;
      for (std::size_t next = 0; next < queue.size(); ++next) {
        const std::uint32_t at = queue[next];
        for (const Edge& reader : _nodes[at].readers) {
          const Node& x = _nodes[reader.node];
          if (x.visit == generation) continue;
          x.visit = generation;
          x.parent = at;
          if (x.target == targets) {
            // The parents lead from the input found back to `self`. If B reads A, C reads B and A
            // is to read C, the search goes A, B, C and the cycle comes out as A, C, B: each reads
            // the next, and B reads A.
            std::vector<ParameterKey> cycle{key};
            for (std::uint32_t step = reader.node; step != self; step = _nodes[step].parent)
              cycle.push_back(_nodes[step].key);
            return cycle;
          }
          queue.push_back(reader.node);
        }
      }
    }
  }
  // Nothing but search marks has changed up to here, which is what leaves the graph as it was on a
  // refusal.
  const std::uint32_t node = FindOrAdd(key);
  std::vector<std::uint32_t> inputNodes;
  inputNodes.reserve(distinct.size());
  for (ParameterKey input : distinct)
    inputNodes.push_back(FindOrAdd(input));
  Replace(node, inputNodes);
  // `key` may lie on a loaded cycle that the new formula breaks. Former inputs still marked in
  // that group were kept by Replace and are released here once their marks go.
  Remend(node);
  return {};
}

// Cycle marks are not renewed here, so the answers about cycles are current again only after
// FindCycles.
void DependencyGraph::LoadFormula(ParameterKey key, std::span<const ParameterKey> inputs) {
  const std::vector<ParameterKey> distinct = Distinct(inputs);
  const std::uint32_t node = FindOrAdd(key);
  std::vector<std::uint32_t> inputNodes;
  inputNodes.reserve(distinct.size());
  for (ParameterKey input : distinct)
    inputNodes.push_back(FindOrAdd(input));
  Replace(node, inputNodes);
}

void DependencyGraph::Reserve(std::size_t nodes) {
  _index.Reserve(nodes);
  _nodes.reserve(nodes);
}

void DependencyGraph::RemoveFormula(ParameterKey key) {
  const std::uint32_t node = Find(key);
  if (node == kNone || !_nodes[node].hasFormula) return;
  const std::vector<std::uint32_t> former = RemoveInputs(node);
  _nodes[node].hasFormula = false;
  --_formulas;
  // Comes before the releases below, because a node keeps its slot as long as it is marked as part
  // of a cycle.
  Remend(node);
  for (std::uint32_t input : former)
    ReleaseIfUnused(input);
  ReleaseIfUnused(node);
}

void DependencyGraph::Remend(std::uint32_t node) {
  const std::uint32_t group = _nodes[node].cycleGroup;
  if (group == kNone) return;
  // Only the old cycle's parameters can stay on a cycle: a change never closes a new one.
  std::vector<std::uint32_t> members = std::move(_cycleGroups[group]);
  // The list is emptied but keeps its place: group numbers are indexes into `_cycleGroups`, and
  // removing one would shift the marks of other cycles.
  _cycleGroups[group].clear();
  // Members still on a cycle get new group numbers, possibly several where one group has split;
  // the others get kNone, which lets the loop below release them.
  MarkCyclesAmong(members, group);
  for (std::uint32_t member : members)
    ReleaseIfUnused(member);
}

std::vector<ParameterKey> DependencyGraph::FindCycles() {
  for (Node& node : _nodes)
    node.cycleGroup = kNone;
  _cycleGroups.clear();
  // An empty scope together with kNone stands for the whole graph, which is why every mark is
  // cleared first.
  MarkCyclesAmong({}, kNone);
  std::vector<ParameterKey> marked;
  for (const std::vector<std::uint32_t>& group : _cycleGroups) {
    for (std::uint32_t member : group)
      marked.push_back(_nodes[member].key);
  }
  return marked;
}

// Tarjan's strongly connected components, without recursion: a product may chain a million
// formulas.
void DependencyGraph::MarkCyclesAmong(const std::vector<std::uint32_t>& scope, std::uint32_t withinGroup) {
  const std::uint32_t generation = NextGeneration();
  // Both conditions count: a scope is searched only within its own group, while the whole graph is
  // searched whatever the marks say.
  const bool whole = scope.empty() && withinGroup == kNone;
  auto inScope = [&](std::uint32_t node) {
    const Node& n = _nodes[node];
    return n.inUse && (whole || n.cycleGroup == withinGroup);
  };
  std::uint32_t counter = 0;
  // Tarjan's stack of nodes whose component is not complete yet. It differs from `calls`, which
  // holds only the path from the start to the present node.
  std::vector<std::uint32_t> components;
  struct Frame {
    std::uint32_t node;
    std::uint32_t nextReader;
  };
  std::vector<Frame> calls;
  auto enter = [&](std::uint32_t node) {
    const Node& n = _nodes[node];
    n.visit = generation;
    // `order` is when the node was reached, `low` the earliest node on the stack known to be
    // reachable from it. They are equal at the end only for the first node of a component.
    n.order = n.low = counter++;
    n.onStack = true;
    components.push_back(node);
    calls.push_back({node, 0});
  };
  auto startAt = [&](std::uint32_t start) {
    if (_nodes[start].visit == generation || !inScope(start)) return;
    enter(start);
    while (!calls.empty()) {
      const std::uint32_t at = calls.back().node;
      const std::uint32_t next = calls.back().nextReader;
      const Node& n = _nodes[at];
      if (next < n.readers.size()) {
        // Advanced before `enter`, which pushes a frame and may move the others in memory; the
        // scan of this node resumes at the next reader.
        ++calls.back().nextReader;
        const std::uint32_t reader = n.readers[next].node;
        const Node& r = _nodes[reader];
        if (r.visit != generation) {
          if (inScope(reader)) enter(reader);
        } else if (r.onStack) {
          // Only nodes still on the stack count: a visited node off the stack belongs to a
          // component already finished.
          n.low = std::min(n.low, r.order);
        }
        continue;
      }
      calls.pop_back();
      if (!calls.empty()) {
        const Node& caller = _nodes[calls.back().node];
        // Stands in for the return of a recursive call. If A and B read each other, A gets order 0
        // and B order 1; B sees A and takes low 0, A keeps 0, and A closes the component of both.
        caller.low = std::min(caller.low, n.low);
      }
      if (n.low != n.order) continue;
      if (components.back() == at &&
          std::none_of(n.inputs.begin(), n.inputs.end(), [&](const Edge& input) { return input.node == at; })) {
        // A parameter on no cycle, as nearly all are: nothing to keep.
        components.pop_back();
        n.onStack = false;
        _nodes[at].cycleGroup = kNone;
        continue;
      }
      // Everything from `at` to the top of the stack is its component: with A, B, C stacked and
      // `at` being B, it is B and C. `base() - 1` turns the reverse position into the forward one
      // of the same element.
      auto first = std::find(components.rbegin(), components.rend(), at).base() - 1;
      std::vector<std::uint32_t> component(first, components.end());
      components.erase(first, components.end());
      const bool readsItself =
          std::any_of(n.inputs.begin(), n.inputs.end(), [&](const Edge& input) { return input.node == at; });
      const bool cycle = component.size() > 1 || readsItself;
      // The number is the index the component gets when it is appended below, so nothing may be
      // added to `_cycleGroups` in between.
      const std::uint32_t group = cycle ? static_cast<std::uint32_t>(_cycleGroups.size()) : kNone;
      for (std::uint32_t member : component) {
        _nodes[member].onStack = false;
        _nodes[member].cycleGroup = group;
      }
      if (cycle) _cycleGroups.push_back(std::move(component));
    }
  };
  if (whole) {
    // A parameter that reads nothing starts no cycle: most of a product's are such inputs.
    for (std::uint32_t node = 0; node < _nodes.size(); ++node)
      if (!_nodes[node].inputs.empty()) startAt(node);
  } else {
    for (std::uint32_t node : scope)
      startAt(node);
  }
}

bool DependencyGraph::HasFormula(ParameterKey key) const {
  const std::uint32_t node = Find(key);
  return node != kNone && _nodes[node].hasFormula;
}

bool DependencyGraph::HasCycles() const {
  // Remend leaves emptied groups in the list, so its size says nothing about cycles.
  return std::any_of(_cycleGroups.begin(), _cycleGroups.end(),
                     [](const std::vector<std::uint32_t>& group) { return !group.empty(); });
}

bool DependencyGraph::IsOnCycle(ParameterKey key) const {
  const std::uint32_t node = Find(key);
  return node != kNone && _nodes[node].cycleGroup != kNone;
}

std::vector<ParameterKey> DependencyGraph::CycleThrough(ParameterKey key) const {
  const std::uint32_t self = Find(key);
  if (self == kNone || _nodes[self].cycleGroup == kNone) return {};
  const std::uint32_t group = _nodes[self].cycleGroup;
  const std::uint32_t generation = NextGeneration();
  // A cycle through `self` lies wholly in one strongly connected component, so the search never
  // leaves the group. Breadth first makes the cycle found a shortest one.
  std::vector<std::uint32_t> queue{self};
  _nodes[self].visit = generation;
  for (std::size_t next = 0; next < queue.size(); ++next) {
    const std::uint32_t at = queue[next];
    for (const Edge& reader : _nodes[at].readers) {
      // Tested before the visited mark, which `self` carries from the start. A formula reading
      // itself is found at once, with `at` equal to `self`, and gives `key` alone.
      if (reader.node == self) {
        // `self` reads `at`: the way back from `at` to `self` closes the cycle.
        std::vector<ParameterKey> cycle{key};
        for (std::uint32_t step = at; step != self; step = _nodes[step].parent)
          cycle.push_back(_nodes[step].key);
        return cycle;
      }
      const Node& x = _nodes[reader.node];
      if (x.visit == generation || x.cycleGroup != group) continue;
      x.visit = generation;
      x.parent = at;
      queue.push_back(reader.node);
    }
  }
  // Can be reached when LoadFormula has changed edges since the marks were made.
  return {};
}

std::vector<ParameterKey> DependencyGraph::Inputs(ParameterKey key) const {
  std::vector<ParameterKey> keys;
  const std::uint32_t node = Find(key);
  if (node == kNone) return keys;
  for (const Edge& input : _nodes[node].inputs)
    keys.push_back(_nodes[input.node].key);
  return keys;
}

// No order is promised, because RemoveInputs fills a gap with the last reader; the list of inputs
// is only filled or emptied as a whole and keeps its order.
std::vector<ParameterKey> DependencyGraph::Readers(ParameterKey key) const {
  std::vector<ParameterKey> keys;
  const std::uint32_t node = Find(key);
  if (node == kNone) return keys;
  for (const Edge& reader : _nodes[node].readers)
    keys.push_back(_nodes[reader.node].key);
  return keys;
}

// Appends each node after everything it leads to through its readers. Calls that share a
// generation skip what an earlier start has reached, so a node is appended once however many
// starts lead to it.
void DependencyGraph::DepthFirstOrder(std::uint32_t start, std::uint32_t generation,
                                      std::vector<std::uint32_t>& postOrder) const {
  if (_nodes[start].visit == generation) return;
  struct Frame {
    std::uint32_t node;
    std::uint32_t nextReader;
  };
  std::vector<Frame> calls{{start, 0}};
  _nodes[start].visit = generation;
  while (!calls.empty()) {
    Frame& frame = calls.back();
    const Node& n = _nodes[frame.node];
    if (frame.nextReader < n.readers.size()) {
      // The place is advanced before the push below, which may move the frames and leave `frame`
      // dangling; the loop then fetches it anew.
      const std::uint32_t reader = n.readers[frame.nextReader++].node;
      if (_nodes[reader].visit == generation) continue;
      _nodes[reader].visit = generation;
      calls.push_back({reader, 0});
      continue;
    }
    postOrder.push_back(frame.node);
    calls.pop_back();
  }
}

// Read backwards, the post-order puts a parameter before what reads it. Parameters without a
// formula and those on a cycle drop out; a formula that only reads from a cycle stays in.
std::vector<ParameterKey> DependencyGraph::FormulasInReverse(const std::vector<std::uint32_t>& postOrder) const {
  std::vector<ParameterKey> order;
  order.reserve(postOrder.size());
  for (auto node = postOrder.rbegin(); node != postOrder.rend(); ++node) {
    const Node& n = _nodes[*node];
    if (n.hasFormula && n.cycleGroup == kNone) order.push_back(n.key);
  }
  return order;
}

std::vector<ParameterKey> DependencyGraph::RecomputeOrder(std::span<const ParameterKey> changed) const {
  const std::uint32_t generation = NextGeneration();
  std::vector<std::uint32_t> postOrder;
  // Unknown keys are skipped, repeated ones add nothing. If B reads A and C reads A and B, a
  // change of A gives the post-order C, B, A, and so the result B, C.
  for (ParameterKey key : changed) {
    const std::uint32_t node = Find(key);
    if (node != kNone) DepthFirstOrder(node, generation, postOrder);
  }
  return FormulasInReverse(postOrder);
}

std::vector<ParameterKey> DependencyGraph::WholeOrder() const {
  const std::uint32_t generation = NextGeneration();
  std::vector<std::uint32_t> postOrder;
  postOrder.reserve(_nodes.size());
  for (std::uint32_t node = 0; node < _nodes.size(); ++node) {
    // Released slots stay in `_nodes` until they are reused, so they are passed over here.
    if (_nodes[node].inUse) DepthFirstOrder(node, generation, postOrder);
  }
  return FormulasInReverse(postOrder);
}

} // namespace qor::formula
