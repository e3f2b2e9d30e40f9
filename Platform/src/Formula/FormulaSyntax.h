// The syntax of formulas: their text read into a tree, each refusal with its column.
#pragma once

#include "Formula/FormulaError.h"
#include "Knowledge/UnitTable.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::formula::syntax {

enum class NodeKind : std::uint8_t { Number, Text, Boolean, Name, Path, Negate, Not, Binary, Call };

enum class BinaryOperator : std::uint8_t {
  Or,
  And,
  Less,
  LessEqual,
  Greater,
  GreaterEqual,
  Equal,
  NotEqual,
  Add,
  Subtract,
  Multiply,
  Divide,
  Power,
};

enum class Function : std::uint8_t {
  Abs,
  Min,
  Max,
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
  Atan2,
  Exp,
  Ln,
  Log10,
  If,
};

/// The operator as the language writes it ("<=", "and").
std::string_view Spelling(BinaryOperator op);
std::string_view Spelling(Function function);

/// The words of the language, which win over ids: the function names, true, false, pi, and, or,
/// not (what an editor offers to complete besides names and units).
std::vector<std::string_view> Words();

struct Node {
  NodeKind kind = NodeKind::Number;
  BinaryOperator op = BinaryOperator::Add;
  Function function = Function::Abs;
  /// The first character of the expression.
  int column = 0;
  /// The operator's character (unary and binary), or the function's name.
  int operatorColumn = 0;
  /// Numbers: the value in MKS units, with the magnitude of the unit written after it, if any.
  double number = 0.0;
  const MagnitudeDefinition* magnitude = nullptr;
  bool boolean = false;
  /// Texts, names and paths: the position in SyntaxTree::texts.
  std::uint32_t text = 0;
  /// The operands or arguments: SyntaxTree::children[first .. first + count).
  std::uint32_t first = 0;
  std::uint32_t count = 0;
  int depth = 1;
};

struct SyntaxTree {
  /// Every node, each after its operands; names and paths in the order the text writes them.
  std::vector<Node> nodes;
  std::vector<std::uint32_t> children;
  /// Strings (their escapes read), ids, and paths without their backquotes.
  std::vector<std::string> texts;
  std::uint32_t root = 0;

  const Node& Child(const Node& node, std::uint32_t index) const { return nodes[children[node.first + index]]; }
  std::uint32_t ChildIndex(const Node& node, std::uint32_t index) const { return children[node.first + index]; }
};

struct ParseResult {
  std::optional<SyntaxTree> tree;
  FormulaError error;
};

/// Reads the formula; a refusal is Formula/Syntax with the column of the fault. Nesting deeper than
/// `maxNesting` (brackets, calls, operators inside one another) is refused.
ParseResult Parse(std::string_view text, int maxNesting);

} // namespace qor::formula::syntax
