// The formulas of one product: each compiled once for its parameter, the graph of what each
// reads, and how each stands now. The text of a formula is the parameter's own (its state's
// `formula`); what is kept here follows it, whichever way the state changes.
#pragma once

#include "Formula/DependencyGraph.h"
#include "Formula/Formula.h"
#include "Formula/KeyIndex.h"
#include "Knowledge/ValueText.h"
#include "Product/FormulaCommands.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qor {

class ModelParameter;
class ProductData;
struct ParameterState;

/// How a parameter's formula stands now.
struct FormulaStanding {
  enum class State { None, Ok, Stale, Marked };
  State state = State::None;
  /// For a mark: its key, column and what is wrong.
  formula::FormulaError mark;
  /// The value the formula gives from the stored values of its inputs (Ok and Stale).
  std::optional<StoredValue> computed;
};

/// Whether a stored value is the one a formula gives: numbers within a relative 1e-9, Booleans
/// and texts exactly.
bool SameAsComputed(const StoredValue& stored, const StoredValue& computed);

/// Raises the platform error of `error` (catalog "Formula"), its message naming the parameter at
/// `path` and the formula `text`, and gives the result that stands for it.
HRESULT RaiseFormulaError(const formula::FormulaError& error, std::string_view path, std::string_view text);
/// The same for the parameter's own formula.
HRESULT RaiseFormulaError(const formula::FormulaError& error, const ModelParameter& parameter);

class ProductFormulas {
public:
  explicit ProductFormulas(ProductData& product);
  ~ProductFormulas();
  ProductFormulas(const ProductFormulas&) = delete;
  ProductFormulas& operator=(const ProductFormulas&) = delete;

  /// Compiles the formula of each of `parameters` (every parameter of the product is read by now,
  /// so that a formula may name one further down the file or in another object), builds the graph
  /// and marks the cycles. A formula that does not compile is marked with its refusal and reads
  /// nothing; nothing is computed or written.
  void Build(std::span<ModelParameter* const> parameters);

  bool HasAny() const { return _entryIndex.Size() > 0; }
  bool HasFormula(const ModelParameter& parameter) const { return Find(parameter) != nullptr; }
  /// True when the parameter has a formula or a formula reads it: a change of its value matters.
  bool IsInvolved(const ModelParameter& parameter) const;

  /// Puts `text` in place of the parameter's formula, as a command does: compiled for its type,
  /// its names found, and refused when it would close a cycle (the cycle named in order). On
  /// success the parameter's state is written (a SetFormula write); on refusal nothing changes
  /// and the refusal is given.
  std::optional<formula::FormulaError> SetFormula(ModelParameter& parameter, std::string_view text);
  /// Takes the formula away (a RemoveFormula write); the value stays.
  void RemoveFormula(ModelParameter& parameter);
  /// The parameter's state is about to become `next` (an undo, a redo, a reload, a merge): when
  /// its formula differs, what is kept here follows it, cycles and marks included.
  void FollowRestore(ModelParameter& parameter, const ParameterState& next);

  FormulaStanding Standing(const ModelParameter& parameter) const;
  /// Computes the parameter's formula from the stored values of its inputs, within its limits.
  /// False with `error` set when it cannot (a mark: refused, on a cycle, Formula/Domain,
  /// Formula/Limits, an input without a value).
  /// `references`, when given, is set to the formula's references (as References gives them).
  bool Evaluate(const ModelParameter& parameter, StoredValue& result, formula::FormulaError& error,
                std::span<const formula::Reference>* references = nullptr) const;

  /// Starts bringing in what Evaluate reads first for the parameter: a recompute, which knows its
  /// order, asks for the formulas a few places ahead.
  void Prefetch(const ModelParameter& parameter) const;
  /// Then, once its entry's place is at hand (a few formulas later), what its formula reads.
  void PrefetchFormula(const ModelParameter& parameter) const;

  /// A recompute's notes, one number a formula (what it came from), kept in the formulas' own
  /// entries for the one recompute: a table of its own, as large as the recompute, would cost it a
  /// cache miss per formula and its making. BeginNotes forgets those of the recompute before.
  void BeginNotes() const;
  void Note(const ModelParameter& parameter, std::uint32_t note) const;
  /// The parameter's note since BeginNotes, or formula::KeyIndex::kNone.
  std::uint32_t NoteOf(const ModelParameter& parameter) const;

  /// The parameters the formula reads (for a refused one, those its names found), in the order of
  /// the formula; and the formulas that read the parameter, in no particular order.
  std::vector<ModelParameter*> Inputs(const ModelParameter& parameter) const;
  /// What Inputs gives, as the formula's references (their keys: ParameterOfKey); empty without one.
  std::span<const formula::Reference> References(const ModelParameter& parameter) const;
  static ModelParameter* ParameterOfKey(formula::ParameterKey key);
  std::vector<ModelParameter*> Readers(const ModelParameter& parameter) const;

  /// The formulas to compute after `changed` changed, in dependency order, each once (those on a
  /// cycle left out); every formula so.
  std::vector<ModelParameter*> RecomputeOrder(std::span<ModelParameter* const> changed) const;
  std::vector<ModelParameter*> WholeOrder() const;

  /// The commands' side: what they change, and the recompute that ends them.
  FormulaCommands& Commands() { return _commands; }

private:
  struct Entry {
    std::optional<formula::CompiledFormula> compiled;
    /// Why it did not compile (compiled is empty).
    formula::FormulaError refusal;
    /// What its names found when it did not compile.
    std::vector<formula::Reference> references;
    /// A recompute's note, valid while `noteRound` is the product's.
    mutable std::uint32_t note = formula::KeyIndex::kNone;
    mutable std::uint32_t noteRound = 0;
  };
  class Names;

  const Entry* Find(const ModelParameter& parameter) const;
  /// The parameter's entry, made empty when it has none.
  Entry& EntryFor(const ModelParameter& parameter);
  formula::CompileResult Compile(const ModelParameter& parameter, std::string_view text) const;
  /// Compiles `text` in place of the parameter's entry without checking cycles; a refused
  /// formula reads nothing.
  void Load(ModelParameter& parameter, std::string_view text);
  void Forget(ModelParameter& parameter);
  /// The message of a cycle through the parameter, in order.
  std::string CycleText(const ModelParameter& parameter) const;

  ProductData& _product;
  /// The entries of the parameters with formulas, found through their keys; the places of those
  /// taken away are used again.
  std::vector<Entry> _entries;
  std::vector<std::uint32_t> _freeEntries;
  formula::KeyIndex _entryIndex;
  formula::DependencyGraph _graph;
  /// The inputs of the formula being computed (from the interactive thread only).
  mutable std::vector<formula::FormulaInput> _inputs;
  mutable std::uint32_t _noteRound = 0;
  FormulaCommands _commands;
};

} // namespace qor
