// Formulas of parameters: the text compiled once (syntax, names, dimensions and kinds checked),
// then evaluated from its inputs' values as often as needed without reading the text again.
//
// The language is the one of the model file format: numbers with unit symbols, strings, true,
// false, pi, ids of the formula's own object and backquoted paths, or, and, not, comparisons,
// + - * / ^, and the functions abs min max sqrt floor ceil round sin cos tan asin acos atan atan2
// exp ln log10 if. docs/formulas.md describes it with its messages.
#pragma once

#include "Formula/FormulaError.h"
#include "Formula/FormulaTypes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qor::formula {

/// A parameter a name of a formula stands for.
struct ResolvedName {
  ParameterKey key = 0;
  ValueType type;
};

/// How a formula's names find their parameters; the product answers for its own objects.
class QOR_PLATFORM_API NameResolver {
public:
  virtual ~NameResolver();
  /// The parameter of the formula's own object with that id (`Length`), or nothing.
  virtual std::optional<ResolvedName> FindInOwnObject(std::string_view id) const = 0;
  /// The parameter at that path from the root (`Bracket/Arm.1/Width`), or nothing.
  virtual std::optional<ResolvedName> FindByPath(std::string_view path) const = 0;
};

/// A parameter a compiled formula reads. Its position in CompiledFormula::References() is the
/// position of its value among the inputs handed to Evaluate.
struct Reference {
  ParameterKey key = 0;
  ValueType type;
  /// The name as the formula writes it first: an id, or a path without its backquotes.
  std::string name;
  int column = 0;
};

/// The value of one input of a formula, or of its result: numbers and Booleans (1 for true, 0 for
/// false) in `number`, in MKS units; strings in `text`.
struct FormulaInput {
  double number = 0.0;
  std::string_view text;

  static FormulaInput Number(double value) { return {value, {}}; }
  static FormulaInput Boolean(bool value) { return {value ? 1.0 : 0.0, {}}; }
  static FormulaInput Text(std::string_view value) { return {0.0, value}; }
};

struct FormulaValue {
  double number = 0.0;
  std::string text;
};

/// The limits a result must lie within (the parameter's), in MKS units; absent bounds hold any.
struct ResultLimits {
  std::optional<double> min;
  bool minIncluded = true;
  std::optional<double> max;
  bool maxIncluded = true;
};

namespace detail {

enum class Op : std::uint8_t {
  PushNumber,
  PushInput,
  Add,
  Subtract,
  Multiply,
  Divide,
  AddNumber,
  SubtractNumber,
  MultiplyNumber,
  DivideNumber,
  AddInput,
  SubtractInput,
  MultiplyInput,
  DivideInput,
  Negate,
  Square,
  Power,
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  Equal,
  NotEqual,
  Not,
  Abs,
  Sqrt,
  Floor,
  Ceil,
  Round,
  Sin,
  Cos,
  Tan,
  Asin,
  Acos,
  Atan,
  Exp,
  Ln,
  Log10,
  Atan2,
  Min,
  Max,
  Jump,
  JumpIfFalse,
  AndJump,
  OrJump,
  PushText,
  PushTextInput,
  Concatenate,
  TextEqual,
  TextNotEqual,
};

/// One step of the compiled form: `operand` is an input's position, a jump's target or a text's
/// position; `number` a constant.
struct Instruction {
  Op op;
  std::uint32_t operand = 0;
  double number = 0.0;
};

} // namespace detail

/// A formula checked and compiled for one parameter type. Immutable; evaluation may run on many
/// threads at once.
class QOR_PLATFORM_API CompiledFormula {
public:
  /// The distinct parameters the formula reads, in the order they first appear in it.
  const std::vector<Reference>& References() const { return _references; }
  /// The type of the parameter it was compiled for.
  const ValueType& ResultType() const { return _result; }

  /// Computes the formula from its inputs (one per reference, in order). False, with `error` (when
  /// given) set to Formula/Domain and the column, when it cannot be computed (a division by zero,
  /// the square root of a negative number, a result too large), or to Formula/Limits when the
  /// result lies outside `limits` or, for an Integer, outside the integers an Integer holds;
  /// `result` is then unchanged. A non-finite number is never given, nor an Integer's -0.
  bool Evaluate(std::span<const FormulaInput> inputs, FormulaValue& result, FormulaError* error = nullptr,
                const ResultLimits* limits = nullptr) const;

  /// Starts bringing in what Evaluate reads first (its steps and references, blocks of their own):
  /// for a caller that knows which formulas it computes next.
  void Prefetch() const {
    __builtin_prefetch(_code.data());
    __builtin_prefetch(_references.data());
  }

  /// The compiled steps, one a line, for tests and diagnostics.
  std::string Listing() const;

private:
  friend class Compiler;

  std::vector<detail::Instruction> _code;
  /// The column of each step, for the messages of evaluation errors.
  std::vector<int> _columns;
  std::vector<std::string> _texts;
  std::vector<Reference> _references;
  ValueType _result;
  std::uint32_t _stackDepth = 0;
  std::uint32_t _textDepth = 0;
};

/// The compiled formula, or the refusal: Formula/Syntax, Formula/Unknown, Formula/Dimension or
/// Formula/Kind with the column and what is wrong.
struct CompileResult {
  std::optional<CompiledFormula> formula;
  FormulaError error;
  /// For a refusal of Formula/Dimension or Formula/Kind, whose names were all found: the
  /// parameters the formula reads, as References() would give them ("Uses" of a marked formula).
  std::vector<Reference> references;
};

/// Compiles `text` as the formula of a parameter of type `wanted`, finding its names through
/// `names`. A formula holds at most kMaxNesting brackets, calls or operations inside one another.
QOR_PLATFORM_API CompileResult Compile(std::string_view text, const ValueType& wanted, const NameResolver& names);

inline constexpr int kMaxNesting = 256;

/// "a cycle: Bracket/Mass uses Bracket/Volume, which uses Bracket/Mass": the message of
/// Formula/Cycle, from the paths of a cycle in order, each using the next, the last the first.
QOR_PLATFORM_API std::string DescribeCycle(std::span<const std::string> paths);

} // namespace qor::formula
