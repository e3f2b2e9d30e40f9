// The formulas of a product's parameters, for the front ends: setting and taking them away as
// commands, recomputing, and how each formula stands. Every command that changes a parameter (the
// module's, these, and those a front end frames with FormulaCommand) recomputes, before it ends,
// the formulas that depend on what it changed. docs/formulas.md describes the language and when
// recomputes happen.
#pragma once

#include "Framework/QORBaseUnknown.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class Product;
class ProductFormulas;

/// How the formula of one parameter stands now.
struct FormulaReport {
  /// The parameter's path (a navigation instance stands for the parameter it names).
  std::string path;
  /// The formula exactly as set; "" for none.
  std::string formula;
  /// "none" without a formula, "ok", "stale", or the key of the mark it carries
  /// ("Formula/Cycle", "Formula/Domain" ...); a mark wins over stale.
  std::string state;
  /// For a mark: the whole message (`Bracket/Mass: formula "...": column 11: ...`) and the
  /// column in the formula where it goes wrong (0: the formula as a whole).
  std::string message;
  int column = 0;
  /// The stored value and the formula's result from the stored values of its inputs, as texts in
  /// MKS units ("0.785 kg", "12", "true", "M8"); the stored one is "none" without a value, and
  /// the computed one "" when there is none (a mark).
  std::string stored;
  std::string computed;

  /// Stale or marked: what `zundrel check` lists.
  bool IsProblem() const { return state != "none" && state != "ok"; }
};

/// The report of the parameter at `path`; state "none" also when the path names no parameter.
QOR_PLATFORM_API FormulaReport ReportFormula(const Product& product, const std::string& path);
/// The same for a node of the product (as Product::Find gives it), without looking up a path.
QOR_PLATFORM_API FormulaReport ReportFormula(const Product& product, QORBaseUnknown* node);
/// The formula of a node exactly as set ("" for none), read where it is kept: what a view shows
/// and indexes of many rows.
QOR_PLATFORM_API std::string FormulaText(const Product& product, QORBaseUnknown* node);
/// The reports of every parameter whose formula is stale or marked, in the order of the tree.
QOR_PLATFORM_API std::vector<FormulaReport> FormulaProblems(const Product& product);
/// The paths of the parameters the formula at `path` reads, in the order of the formula ("Uses"),
/// and of the formulas that read the parameter at `path` ("Used by"), sorted.
QOR_PLATFORM_API std::vector<std::string> FormulaInputs(const Product& product, const std::string& path);
QOR_PLATFORM_API std::vector<std::string> FormulaReaders(const Product& product, const std::string& path);
/// What a formula of the parameter at `path` may be written with, for an editor to complete: the
/// ids of the parameters of its own object that are plain names (not words of the language), the
/// language's words and functions, and the unit symbols of the table; sorted, each once.
QOR_PLATFORM_API std::vector<std::string> FormulaCompletions(const Product& product, const std::string& path);
/// True when the product holds at least one formula.
QOR_PLATFORM_API bool HasFormulas(const Product& product);

/// Why a formula was refused.
struct FormulaRefusal {
  /// "Formula/Syntax", "Formula/Unknown", "Formula/Dimension", "Formula/Kind", "Formula/Cycle";
  /// "" when the path names no parameter.
  std::string key;
  /// The column of the formula where it goes wrong, from 1 (0: the formula as a whole).
  int column = 0;
  /// `Bracket/Mass: formula "Density * Length": column 11: a density times a length is ...`.
  std::string message;
};

/// Gives the parameter at `path` the formula `text`, as one command: compiled for the parameter's
/// type (names, dimensions, kinds), refused when it would close a cycle (the message names it in
/// order), then written (SetFormula) and recomputed with all that depends on it. A refusal raises
/// its platform error, records the refused SetFormula write and changes nothing.
QOR_PLATFORM_API bool SetFormula(Product& product, const std::string& path, std::string_view text,
                                 FormulaRefusal* refusal = nullptr);
/// Takes the formula of the parameter at `path` away (RemoveFormula), its value staying, as one
/// command. False when the path names no parameter.
QOR_PLATFORM_API bool RemoveFormula(Product& product, const std::string& path);
/// Recomputes every formula of the product, in dependency order, as one command: brings stale
/// values up to date. Gives how many values it wrote.
QOR_PLATFORM_API std::size_t RecomputeAll(Product& product);
/// Recomputes, as one command, the formulas that depend on the parameters at `paths` (their own
/// formulas included), whether those changed through a command or not: what a merge calls with
/// the parameters it took from the other side. Gives how many values it wrote.
QOR_PLATFORM_API std::size_t RecomputeDependents(Product& product, const std::vector<std::string>& paths);

/// A command of a front end that changes parameters otherwise than through one command of the
/// module (a paste or an import that runs several, an undo, a redo, a revert): the formulas that
/// depend on what changed while it runs are recomputed when it ends, within it, and the commands
/// of the module it runs recompute nothing of their own. Commands nest; the outermost recomputes.
class QOR_PLATFORM_API FormulaCommand {
public:
  explicit FormulaCommand(Product& product);
  /// Ends the command if End was not called.
  ~FormulaCommand();
  FormulaCommand(const FormulaCommand&) = delete;
  FormulaCommand& operator=(const FormulaCommand&) = delete;

  /// Ends the command: recomputes (the outermost one); gives how many values it wrote. Once.
  std::size_t End();

private:
  std::weak_ptr<ProductFormulas> _formulas;
};

} // namespace qor
