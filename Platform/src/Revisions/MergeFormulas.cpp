// The formula engine's recompute for merges: the merged state loaded as a product, its formulas
// recomputed there, and the values that changed taken back into the state.
#include "Revisions/MergeFormulas.h"

#include "Platform/Formulas.h"
#include "Platform/ProductChanges.h"
#include "Platform/ProductModel.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <unordered_map>

namespace qor {

namespace {

bool HoldsFormulas(const ProductState& state) {
  for (const NodeState& node : state.Nodes())
    if (node.kind == NodeKind::Parameter && node.entry.find("\"formula\":") != std::string::npos) return true;
  return false;
}

/// The formula of a parameter's entry in `state`; "" for none or no such parameter.
std::string FormulaIn(const ProductState& state, const std::string& path) {
  const NodeState* node = state.Find(path);
  if (!node || node->kind != NodeKind::Parameter) return {};
  const nlohmann::json entry = nlohmann::json::parse(node->entry, nullptr, false);
  if (!entry.is_object()) return {};
  const auto formula = entry.find("formula");
  return formula != entry.end() && formula->is_string() ? formula->get<std::string>() : std::string();
}

} // namespace

void DropComputedConflicts(MergeOutcome& outcome, const ProductState& ours, const ProductState& theirs) {
  std::erase_if(outcome.conflicts, [&](const MergeConflict& conflict) {
    if (conflict.field != "value" || !conflict.reason.empty()) return false;
    const std::string formula = FormulaIn(ours, conflict.path);
    return !formula.empty() && formula == FormulaIn(theirs, conflict.path);
  });
}

bool RecomputeMergedFormulas(ProductState& merged, std::string& error) {
  // Most products hold no formula: they are not loaded for nothing.
  if (!HoldsFormulas(merged)) return true;
  std::string why;
  std::unique_ptr<Product> product = Product::LoadFromText(ModelTextOf(merged), "the merged product", why);
  if (!product) {
    error = "the merged product does not load: " + why;
    return false;
  }
  ChangeRecording recording(*product);
  RecomputeAll(*product);
  const ProductChange change = recording.Finish();
  if (change.IsEmpty()) return true;
  // Only the recomputed entries are taken back: every other node stays the very text each side
  // stored, so that the merge writes nothing more than it merged and recomputed.
  const ProductState recomputed = StateOf(*product);
  std::unordered_map<std::string, const NodeState*> changed;
  for (QORBaseUnknown* parameter : change.ChangedParameters()) {
    const std::string path = product->PathOf(parameter);
    if (const NodeState* node = recomputed.Find(path)) changed.emplace(path, node);
  }
  ProductState result;
  result.settings = merged.settings;
  result.publications = merged.publications;
  for (const NodeState& node : merged.Nodes()) {
    auto found = changed.find(node.path);
    result.Add(found == changed.end() ? node : *found->second);
  }
  merged = std::move(result);
  return true;
}

} // namespace qor
