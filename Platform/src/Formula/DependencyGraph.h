// Which formulas read which parameters: cycles refused or found, and the order of recomputes.
#pragma once

#include "Formula/FormulaTypes.h"
#include "Formula/KeyIndex.h"

#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace qor::formula {

/// The parameters that have formulas and the parameters those read, by key. Built in any order;
/// the work of a change is bounded by the formulas downstream of it, not by the size of the
/// graph. Not for use from two threads at once, even to read: searches keep their marks in the
/// nodes.
class QOR_PLATFORM_API DependencyGraph {
public:
  /// Gives `key` a formula that reads `inputs` (repeats count once), in place of any it had.
  /// Refused, with nothing changed, when that would close a cycle: the cycle is returned, `key`
  /// first, each parameter reading the next and the last reading `key` (a formula reading itself
  /// gives `key` alone); the shortest such cycle. Empty when the formula is set.
  std::vector<ParameterKey> SetFormula(ParameterKey key, std::span<const ParameterKey> inputs);

  /// As SetFormula, without the check: a loaded product's formulas, in any order, cycles and all.
  /// FindCycles then marks the parameters on cycles.
  void LoadFormula(ParameterKey key, std::span<const ParameterKey> inputs);

  /// Makes room for `nodes` parameters (those with formulas and those they read): a product's
  /// formulas load without the index growing step by step.
  void Reserve(std::size_t nodes);

  /// `key` no longer has a formula; what reads it still does.
  void RemoveFormula(ParameterKey key);

  /// Marks exactly the parameters that lie on a cycle of formulas (a formula reading itself among
  /// them) and returns them, in no particular order. A mark goes when a formula change of the
  /// cycle's parameters breaks every cycle through it.
  std::vector<ParameterKey> FindCycles();

  bool HasFormula(ParameterKey key) const;
  /// True when `key` has a formula or a formula reads it.
  bool Holds(ParameterKey key) const { return Find(key) != kNone; }
  bool IsOnCycle(ParameterKey key) const;
  /// True when a parameter lies on a cycle (without a search: as FindCycles and the changes since
  /// left the marks).
  bool HasCycles() const;
  /// The shortest cycle through `key` in order, as SetFormula names one; empty when it is on none.
  std::vector<ParameterKey> CycleThrough(ParameterKey key) const;

  /// The parameters the formula of `key` reads, in the order given; empty without a formula.
  std::vector<ParameterKey> Inputs(ParameterKey key) const;
  /// The formulas that read `key` directly, in no particular order.
  std::vector<ParameterKey> Readers(ParameterKey key) const;

  /// The formulas to recompute when the parameters `changed` change: those of `changed` that have
  /// formulas and every formula that reads one of them, directly or not. Each once, in dependency
  /// order (every formula after those it reads); formulas on a cycle are left out, as they cannot
  /// be computed.
  std::vector<ParameterKey> RecomputeOrder(std::span<const ParameterKey> changed) const;
  /// Every formula in dependency order, those on a cycle left out.
  std::vector<ParameterKey> WholeOrder() const;

  std::size_t FormulaCount() const { return _formulas; }

private:
  static constexpr std::uint32_t kNone = 0xFFFFFFFF;

  /// An edge, seen from one end: the node at the other end, and where this edge lies in that
  /// node's list, so that an edge is taken out of both lists at once.
  struct Edge {
    std::uint32_t node;
    std::uint32_t back;
  };

  struct Node {
    ParameterKey key = 0;
    std::vector<Edge> inputs;
    std::vector<Edge> readers;
    bool hasFormula = false;
    bool inUse = false;
    std::uint32_t cycleGroup = kNone;
    // Scratch of the searches, valid while `visit` holds the search's generation.
    mutable std::uint32_t visit = 0;
    mutable std::uint32_t parent = kNone;
    mutable std::uint32_t order = 0;
    mutable std::uint32_t low = 0;
    mutable std::uint32_t target = 0;
    mutable bool onStack = false;
  };

  std::uint32_t Find(ParameterKey key) const;
  std::uint32_t FindOrAdd(ParameterKey key);
  void ReleaseIfUnused(std::uint32_t node);
  void Replace(std::uint32_t node, std::span<const std::uint32_t> inputs);
  /// Takes out the node's input edges and gives the nodes they came from.
  std::vector<std::uint32_t> RemoveInputs(std::uint32_t node);
  std::uint32_t NextGeneration() const;
  /// The nodes of `scope` (all when empty) grouped by strongly connected components; each
  /// group that holds a cycle is numbered and its nodes marked.
  void MarkCyclesAmong(const std::vector<std::uint32_t>& scope, std::uint32_t withinGroup);
  /// The marks of the cycles of `node`'s group, found again after its formula changed.
  void Remend(std::uint32_t node);
  void DepthFirstOrder(std::uint32_t start, std::uint32_t generation, std::vector<std::uint32_t>& postOrder) const;
  std::vector<ParameterKey> FormulasInReverse(const std::vector<std::uint32_t>& postOrder) const;

  std::vector<Node> _nodes;
  std::vector<std::uint32_t> _free;
  KeyIndex _index;
  std::vector<std::vector<std::uint32_t>> _cycleGroups;
  std::size_t _formulas = 0;
  mutable std::uint32_t _generation = 0;
};

} // namespace qor::formula
