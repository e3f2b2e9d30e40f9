// What the commands that change a product do for its formulas: the parameters a command changes
// are noted while it runs, and when the outermost command ends the formulas that depend on them
// are recomputed, as platform writes (Recompute), in dependency order, each once. A command of the
// module is checked before that: a value written over a formula's own is refused.
#pragma once

#include "Product/CompactStorage.h"
#include "Product/ParameterState.h"

#include <memory>
#include <span>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

namespace qor {

class ChangeRecording;
class ModelParameter;
class ProductFormulas;

class FormulaCommands {
public:
  explicit FormulaCommands(ProductFormulas& formulas);
  ~FormulaCommands();
  FormulaCommands(const FormulaCommands&) = delete;
  FormulaCommands& operator=(const FormulaCommands&) = delete;

  /// A command begins. Commands nest (a paste runs several of the module's), and only the end of
  /// the outermost one recomputes.
  void Begin();
  /// A command ends; the outermost one recomputes every formula that depends on a parameter whose
  /// value, limits or formula it changed, directly or not, and gives how many values it wrote.
  std::size_t End();
  bool IsRunning() const { return _depth > 0; }

  /// A command of the module begins (within Begin and End): the values it writes onto parameters
  /// with formulas are checked when it ends.
  void BeginModuleCommand();
  /// The command of the module ends: true when it wrote onto a parameter with a formula a value
  /// that is neither the one the parameter had nor its formula's result; the refusal
  /// (Formula/Driven, naming the formula) is raised, and the caller takes the command back.
  bool EndModuleCommand();

  /// Told before a parameter's state changes, by a writer or by a state put back.
  void BeforeChange(ModelParameter& parameter);
  /// Within a command: the formulas that depend on the parameter are recomputed when it ends,
  /// whether it changed or not (a merge names what it took from the other side).
  void Touch(ModelParameter& parameter);
  /// Within a command: every formula of the product computed now, in dependency order; gives how
  /// many values it wrote.
  std::size_t RecomputeAll();

private:
  /// What a change of a parameter may change in the formulas: its value, its limits, its formula.
  struct Before {
    OptionalValue value;
    LimitState min;
    LimitState max;
    CompactText formula;
    int valueMode = 1;
  };
  static Before BeforeOf(const ParameterState& state);
  static bool Changed(const Before& before, const ParameterState& now);

  /// Computes the formulas of `order` and writes each value that differs; a formula that cannot
  /// be computed raises its mark and keeps its value. Each write names what it comes from among
  /// `changed` (what the command changed), when given.
  std::size_t Recompute(std::span<ModelParameter* const> order, const std::vector<ModelParameter*>* changed);

  ProductFormulas& _formulas;
  int _depth = 0;
  bool _recomputing = false;
  /// The parameters that matter to formulas which the command changed, in the order it first
  /// changed them (recomputes come in an order that does not vary from run to run), as they were.
  std::vector<std::pair<ModelParameter*, Before>> _touched;
  std::unordered_set<const ModelParameter*> _touchedIndex;
  std::vector<ModelParameter*> _forced;
  /// One per running command of the module: the values its parameters with formulas had.
  std::vector<std::vector<std::pair<ModelParameter*, OptionalValue>>> _moduleCommands;
};

/// The formulas' part in one command of the module, on the product current when it starts: opened
/// as the command starts and closed before it ends, so that the recompute is in the command.
class ModuleCommandFormulas {
public:
  /// Null when no product is current.
  static std::unique_ptr<ModuleCommandFormulas> Open();
  ~ModuleCommandFormulas();
  ModuleCommandFormulas(const ModuleCommandFormulas&) = delete;
  ModuleCommandFormulas& operator=(const ModuleCommandFormulas&) = delete;

  /// The driven check (a refused command is taken back whole), then the recompute; once.
  void Close();

private:
  ModuleCommandFormulas() = default;
  std::weak_ptr<ProductFormulas> _formulas;
  /// What the command changed, to take it back when it is refused; only on a product with formulas.
  std::unique_ptr<ChangeRecording> _recording;
};

} // namespace qor
