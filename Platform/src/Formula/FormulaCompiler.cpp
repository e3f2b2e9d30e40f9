// Compiling a formula: its names found, the kind and dimension of every part checked, constants
// folded, and the tree flattened into steps for a stack machine.
#include "Formula/Formula.h"

#include "Formula/FormulaOperations.h"
#include "Formula/FormulaSyntax.h"
#include "Knowledge/NumberText.h"

#include <algorithm>
#include <utility>

namespace qor::formula {

using syntax::BinaryOperator;
using syntax::Function;
using syntax::Node;
using syntax::NodeKind;
using syntax::SyntaxTree;

// Defined out of line, which gives the class's virtual table one home in this file.
NameResolver::~NameResolver() = default;

namespace {

/// What the analysis knows of a part of the formula.
struct PartInfo {
  // For names and paths this is set by ResolveNames, for every other part by Analyse.
  ValueType type;
  // True when the number is known while compiling. Strings are never marked constant, so a text
  // reaches the compiled form through steps of its own.
  bool constant = false;
  /// The constant's number (a Boolean's 0 or 1).
  double value = 0.0;
  /// Names and paths: the input's position.
  std::uint32_t slot = 0;
};

/// Thrown inside the compiler only, caught by Compile: the first fault ends the checks.
struct Refusal {
  FormulaError error;
};

// Never returns, so the code after a check may take the checked condition as given.
[[noreturn]] void Refuse(std::string_view key, int column, std::string what) {
  throw Refusal{{key, column, std::move(what)}};
}

bool IsWholeNumber(double value) {
  return std::isfinite(value) && std::trunc(value) == value;
}

/// The largest exponent of a unit that a power may give: far beyond any engineering quantity.
constexpr int kLargestExponent = 64;

// Appended rather than joined with "'" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on a
// literal joined to a temporary string.
std::string Quoted(std::string_view text) {
  std::string quoted(1, '\'');
  quoted += text;
  quoted += '\'';
  return quoted;
}

} // namespace

// Turns one syntax tree into one formula. Names are resolved first, then a walk from the root
// fills `_info` with the type and constant of each part, and a second walk emits steps from it. A
// fault leaves as a Refusal. An object serves for one run, since Run moves the formula out.
class Compiler {
public:
  // `_info` gets its full size here and never grows, so the references and pointers to its entries
  // that the analysis holds across recursive calls stay valid. The tree and the resolver are only
  // referred to and must outlive the compiler.
  Compiler(const SyntaxTree& tree, const NameResolver& names) : _tree(tree), _names(names), _info(tree.nodes.size()) {}

  /// The parameters found so far: all of them once the checks of kinds and dimensions began.
  const std::vector<Reference>& References() const { return _formula._references; }

  CompiledFormula Run(const ValueType& wanted) {
    // The order is fixed: Analyse takes the types of names as already set, and Emit relies on the
    // checks for kinds, constant exponents and matching branches.
    ResolveNames();
    const PartInfo& result = Analyse(_tree.root);
    CheckResult(result.type, wanted);
    Emit(_tree.root);
    _formula._result = wanted;
    // The greatest depths reached while emitting are stored with the formula, numbers and texts
    // apart.
    _formula._stackDepth = _maxDepth;
    _formula._textDepth = _maxTextDepth;
    return std::move(_formula);
  }

private:
  // ---- Names ----

  /// Every name and path, in the order the text writes them, so that the first unknown name is
  /// the one reported; one input for each parameter, however often and however it is named.
  void ResolveNames() {
    for (std::uint32_t index = 0; index < _tree.nodes.size(); ++index) {
      const Node& node = _tree.nodes[index];
      if (node.kind != NodeKind::Name && node.kind != NodeKind::Path) continue;
      const std::string& name = _tree.texts[node.text];
      std::optional<ResolvedName> found =
          node.kind == NodeKind::Name ? _names.FindInOwnObject(name) : _names.FindByPath(name);
      if (!found) {
        Refuse(kUnknown, node.column,
               node.kind == NodeKind::Name ? "no parameter " + Quoted(name) + " in the formula's object"
                                           : "no parameter at the path " + Quoted(name));
      }
      std::vector<Reference>& references = _formula._references;
      // Compared by key, not by spelling: an id and a path that lead to the same parameter share
      // one input, and the first spelling and its column are kept.
      auto same = std::find_if(references.begin(), references.end(),
                               [&](const Reference& reference) { return reference.key == found->key; });
      if (same == references.end()) {
        references.push_back({found->key, found->type, name, node.column});
        // Appending may have moved the list, so the position is taken afresh.
        same = references.end() - 1;
      }
      _info[index].type = found->type;
      _info[index].slot = static_cast<std::uint32_t>(same - references.begin());
    }
  }

  // ---- Kinds and dimensions ----

  const PartInfo& Analyse(std::uint32_t index) {
    // The walk goes down before it goes up: a part's type is known only once its children have
    // theirs. The recursion is as deep as the tree, whose nesting Compile limits through the
    // parser.
    const Node& node = _tree.nodes[index];
    PartInfo& info = _info[index];
    switch (node.kind) {
    case NodeKind::Number:
      info.type = node.magnitude ? ValueType::Of(*node.magnitude) : ValueType::Real();
      // Only a number without a unit counts as whole: 3 does, 3 mm does not.
      info.type.whole = !node.magnitude && IsWholeNumber(node.number);
      info.constant = true;
      info.value = node.number;
      break;
    case NodeKind::Text:
      info.type = ValueType::String();
      break;
    case NodeKind::Boolean:
      info.type = ValueType::Boolean();
      info.constant = true;
      info.value = node.boolean ? 1.0 : 0.0;
      break;
    case NodeKind::Name:
    case NodeKind::Path:
      // Nothing to do: ResolveNames has filled in the type and the slot, and a parameter's value
      // is not known here.
      break;
    case NodeKind::Negate: {
      const PartInfo& operand = Analyse(_tree.ChildIndex(node, 0));
      RequireNumber(operand, _tree.Child(node, 0), "- takes");
      info.type = operand.type;
      // The type, with its unit and wholeness, passes through a change of sign. For an operand
      // that is not constant the number handed over is meaningless, and Fold drops it.
      Fold(info, operand.constant, -operand.value);
      break;
    }
    case NodeKind::Not: {
      const PartInfo& operand = Analyse(_tree.ChildIndex(node, 0));
      if (operand.type.valueClass != ValueClass::Boolean) {
        Refuse(kKind, _tree.Child(node, 0).column, "not takes a Boolean, not " + Describe(operand.type));
      }
      info.type = ValueType::Boolean();
      Fold(info, operand.constant, operand.value == 0.0 ? 1.0 : 0.0);
      break;
    }
    case NodeKind::Binary:
      AnalyseBinary(node, info);
      break;
    case NodeKind::Call:
      AnalyseCall(node, info);
      break;
    }
    return info;
  }

  void Fold(PartInfo& info, bool constant, double value) {
    // A constant that is no finite number is left to the evaluation, which names its fault.
    info.constant = constant && detail::Finite(value);
    // Without a usable constant the value goes back to 0 and the part is emitted as steps. For 1 /
    // 0 the quotient is no finite number, so the formula keeps a push of 1 and a division by 0.
    info.value = info.constant ? value : 0.0;
  }

  // The name and the verb come separately so that a call passes both without joining them; the
  // string is built only after the check has failed.
  void RequireNumber(const PartInfo& part, const Node& node, std::string_view what, std::string_view takes = {}) {
    if (part.type.IsNumber()) return;
    Refuse(kKind, node.column, std::string(what) + std::string(takes) + " a number, not " + Describe(part.type));
  }

  static const char* InWords(BinaryOperator op) {
    switch (op) {
    case BinaryOperator::Add:
      return "plus";
    case BinaryOperator::Subtract:
      return "minus";
    case BinaryOperator::Multiply:
      return "times";
    case BinaryOperator::Divide:
      return "divided by";
    default:
      return "compared with";
    }
  }

  void AnalyseBinary(const Node& node, PartInfo& info) {
    // Both sides are analysed before the operator is looked at, so a fault inside an operand is
    // reported ahead of one between the two, and the left one first.
    const PartInfo& left = Analyse(_tree.ChildIndex(node, 0));
    const PartInfo& right = Analyse(_tree.ChildIndex(node, 1));
    const Node& rightNode = _tree.Child(node, 1);
    // The words of a refusal are made only when there is one.
    const std::string_view op = syntax::Spelling(node.op);
    auto both = [&] { return Describe(left.type) + " " + InWords(node.op) + " " + Describe(right.type); };
    // Folding asks for both sides: `true or Flag` is not reduced to true, though its left side
    // settles it.
    const bool constant = left.constant && right.constant;
    switch (node.op) {
    case BinaryOperator::Or:
    case BinaryOperator::And: {
      for (std::uint32_t side = 0; side < 2; ++side) {
        const PartInfo& part = side == 0 ? left : right;
        if (part.type.valueClass != ValueClass::Boolean) {
          Refuse(kKind, _tree.Child(node, side).column,
                 std::string(op) + " takes Booleans, not " + Describe(part.type));
        }
      }
      info.type = ValueType::Boolean();
      // For a side that is not constant this reads 0, which does no harm because Fold then ignores
      // the result.
      const bool l = left.value != 0.0;
      const bool r = right.value != 0.0;
      Fold(info, constant, (node.op == BinaryOperator::Or ? (l || r) : (l && r)) ? 1.0 : 0.0);
      return;
    }
    case BinaryOperator::Less:
    case BinaryOperator::LessEqual:
    case BinaryOperator::Greater:
    case BinaryOperator::GreaterEqual:
    case BinaryOperator::Equal:
    case BinaryOperator::NotEqual:
      AnalyseComparison(node, info, left, right);
      return;
    case BinaryOperator::Add:
      // Two strings are joined, and the result is never a constant. Anything else must be two
      // numbers and goes on to the checks shared with subtraction.
      if (left.type.valueClass == ValueClass::String && right.type.valueClass == ValueClass::String) {
        info.type = ValueType::String();
        return;
      }
      if (!left.type.IsNumber() || !right.type.IsNumber()) {
        Refuse(kKind, rightNode.column, both() + ": + adds numbers or joins strings");
      }
      [[fallthrough]];
    case BinaryOperator::Subtract: {
      if (!left.type.IsNumber() || !right.type.IsNumber())
        Refuse(kKind, rightNode.column, both() + ": - takes numbers");
      if (left.type.dimension != right.type.dimension) {
        Refuse(kDimension, rightNode.column, both() + ": " + std::string(op) + " needs quantities of one dimension");
      }
      info.type = left.type;
      info.type.whole = left.type.whole && right.type.whole;
      // A sum keeps its magnitude only if both sides have the same one. Two different magnitudes
      // of one dimension give a quantity with that dimension but no magnitude.
      if (left.type.magnitude != right.type.magnitude) info.type.magnitude = nullptr;
      Fold(info, constant, node.op == BinaryOperator::Add ? left.value + right.value : left.value - right.value);
      return;
    }
    case BinaryOperator::Multiply:
    case BinaryOperator::Divide: {
      if (!left.type.IsNumber() || !right.type.IsNumber()) {
        Refuse(kKind, rightNode.column, both() + ": " + std::string(op) + " takes numbers");
      }
      const bool multiply = node.op == BinaryOperator::Multiply;
      // Exponents add up in a product and are subtracted in a quotient: metre 1 times metre 1
      // gives 2, kilogram 1 over metre 3 gives kilogram 1 and metre -3.
      const int sign = multiply ? 1 : -1;
      info.type = ValueType::Real();
      info.type.dimension = {left.type.dimension.metre + sign * right.type.dimension.metre,
                             left.type.dimension.kilogram + sign * right.type.dimension.kilogram,
                             left.type.dimension.second + sign * right.type.dimension.second};
      // A quotient is never taken as whole, even of whole numbers, since 1 / 2 is not.
      info.type.whole = multiply && left.type.whole && right.type.whole;
      // A quantity times a plain number stays what it is ("2 * Length" is a length).
      if (right.type.dimension.IsNone() && !right.type.magnitude) info.type.magnitude = left.type.magnitude;
      // For products only: a plain number divided by a length is no length, while `Length / 2` is
      // covered by the line above.
      if (multiply && left.type.dimension.IsNone() && !left.type.magnitude) info.type.magnitude = right.type.magnitude;
      CheckExponents(info.type.dimension, rightNode.column);
      Fold(info, constant, multiply ? left.value * right.value : left.value / right.value);
      return;
    }
    case BinaryOperator::Power:
      AnalysePower(node, info, left, right);
      return;
    }
  }

  void AnalyseComparison(const Node& node, PartInfo& info, const PartInfo& left, const PartInfo& right) {
    const Node& rightNode = _tree.Child(node, 1);
    const std::string_view op = syntax::Spelling(node.op);
    auto both = [&] { return Describe(left.type) + " compared with " + Describe(right.type) + ": " + std::string(op); };
    const bool equality = node.op == BinaryOperator::Equal || node.op == BinaryOperator::NotEqual;
    if (left.type.valueClass != right.type.valueClass) {
      Refuse(kKind, rightNode.column, both() + " compares values of one kind");
    }
    // Strings and Booleans can be tested for equality but have no order.
    if (!left.type.IsNumber() && !equality) {
      // Cuts the first two characters of the description and adds an s, so it relies on a wording
      // such as "a string", which becomes "strings".
      Refuse(kKind, rightNode.column, std::string(op) + " orders numbers, not " + Describe(left.type).substr(2) + "s");
    }
    if (left.type.IsNumber() && left.type.dimension != right.type.dimension) {
      Refuse(kDimension, rightNode.column, both() + " compares quantities of one dimension");
    }
    info.type = ValueType::Boolean();
    // Strings carry no constant, so their comparison is left to the evaluation. Booleans go on,
    // compared by their 0 or 1.
    if (left.type.valueClass == ValueClass::String) return;
    bool result = false;
    switch (node.op) {
    case BinaryOperator::Less:
      result = left.value < right.value;
      break;
    case BinaryOperator::LessEqual:
      result = left.value <= right.value;
      break;
    case BinaryOperator::Greater:
      result = left.value > right.value;
      break;
    case BinaryOperator::GreaterEqual:
      result = left.value >= right.value;
      break;
    case BinaryOperator::Equal:
      result = left.value == right.value;
      break;
    default:
      result = left.value != right.value;
      break;
    }
    // The comparison above also runs on sides that are not constant, and its outcome is then
    // dropped.
    Fold(info, left.constant && right.constant, result ? 1.0 : 0.0);
  }

  void AnalysePower(const Node& node, PartInfo& info, const PartInfo& base, const PartInfo& exponent) {
    const Node& exponentNode = _tree.Child(node, 1);
    RequireNumber(base, _tree.Child(node, 0), "^ takes");
    RequireNumber(exponent, exponentNode, "the exponent of ^ is");
    if (!exponent.type.dimension.IsNone()) {
      Refuse(kDimension, exponentNode.column, "the exponent of ^ is a plain number, not " + Describe(exponent.type));
    }
    // The exponent decides the dimension of the result and is written into the step itself, so it
    // must be known now. `x ^ (1 + 1)` passes, because the sum has been folded to 2; an exponent
    // that reads a parameter does not.
    if (!exponent.constant) {
      Refuse(kKind, exponentNode.column, "the exponent of ^ is a constant: a number that reads no parameter");
    }
    const double e = exponent.value;
    const bool wholeExponent = IsWholeNumber(e);
    const Dimension& d = base.type.dimension;
    if (!d.IsNone() && !wholeExponent) {
      Refuse(kDimension, exponentNode.column,
             Describe(base.type) + " to the power " + FormatShortest(e) +
                 ": a quantity with units takes whole exponents");
    }
    info.type = ValueType::Real();
    if (!d.IsNone()) {
      // Must stand before the conversion to int below, which is undefined for a double outside the
      // range of int.
      if (std::fabs(e) > kLargestExponent) {
        Refuse(kDimension, exponentNode.column,
               "the exponent " + FormatShortest(e) + " is too large for " + Describe(base.type));
      }
      const int n = static_cast<int>(e);
      // An area with metre 2 raised to 3 gives metre 6. The exponents multiplied may pass the
      // limit although each alone is within it, hence the second check.
      info.type.dimension = {d.metre * n, d.kilogram * n, d.second * n};
      CheckExponents(info.type.dimension, exponentNode.column);
      // Only the first power leaves the quantity what it was; any other power of a length is no
      // longer a length.
      if (n == 1) info.type.magnitude = base.type.magnitude;
    }
    // A negative exponent makes a fraction of a whole number: 2 ^ -1 is 0.5.
    info.type.whole = base.type.whole && wholeExponent && e >= 0;
    Fold(info, base.constant, detail::Power(base.value, e));
  }

  void CheckExponents(const Dimension& d, int column) {
    auto tooLarge = [](int exponent) { return exponent > kLargestExponent || exponent < -kLargestExponent; };
    if (tooLarge(d.metre) || tooLarge(d.kilogram) || tooLarge(d.second)) {
      Refuse(kDimension, column, "the units of this quantity (" + DimensionText(d) + ") have too large exponents");
    }
  }

  void AnalyseCall(const Node& node, PartInfo& info) {
    const std::string_view function = syntax::Spelling(node.function);
    auto name = [function] { return std::string(function); };
    // Pointers into `_info`, whose entries do not move. The number of arguments is not checked
    // here: the code below relies on the tree holding at least one, two for atan2 and three for
    // if.
    std::vector<const PartInfo*> arguments;
    bool constant = true;
    for (std::uint32_t i = 0; i < node.count; ++i) {
      arguments.push_back(&Analyse(_tree.ChildIndex(node, i)));
      constant = constant && arguments.back()->constant;
    }
    auto argumentNode = [&](std::uint32_t i) -> const Node& { return _tree.Child(node, i); };
    // Handled before the check for numbers, because the condition is a Boolean and the two values
    // may be strings.
    if (node.function == Function::If) {
      AnalyseIf(node, info, arguments);
      return;
    }
    for (std::uint32_t i = 0; i < node.count; ++i)
      RequireNumber(*arguments[i], argumentNode(i), function, " takes");
    const PartInfo& first = *arguments.front();
    switch (node.function) {
    case Function::Abs:
      // The whole type is kept, so the absolute value of a whole number is whole and that of a
      // length a length.
      info.type = first.type;
      Fold(info, constant, std::fabs(first.value));
      return;
    case Function::Min:
    case Function::Max: {
      info.type = first.type;
      double value = first.value;
      for (std::uint32_t i = 1; i < node.count; ++i) {
        const PartInfo& other = *arguments[i];
        if (other.type.dimension != first.type.dimension) {
          Refuse(kDimension, argumentNode(i).column,
                 "the arguments of " + name() + " need one dimension: " + Describe(first.type) + " and " +
                     Describe(other.type));
        }
        // Whole only if every argument is, since any of them may be the one chosen.
        info.type.whole = info.type.whole && other.type.whole;
        // Compared with the type gathered so far: once the magnitude has been dropped, no later
        // argument brings it back.
        if (other.type.magnitude != info.type.magnitude) info.type.magnitude = nullptr;
        value =
            node.function == Function::Min ? detail::Minimum(value, other.value) : detail::Maximum(value, other.value);
      }
      Fold(info, constant, value);
      return;
    }
    case Function::Sqrt: {
      const Dimension& d = first.type.dimension;
      // Halving must leave whole exponents: metre 2 gives metre 1, metre 3 is refused. The test
      // against zero also catches negative odd exponents, whose remainder is -1.
      if (d.metre % 2 != 0 || d.kilogram % 2 != 0 || d.second % 2 != 0) {
        Refuse(kDimension, argumentNode(0).column,
               "the square root of " + Describe(first.type) + " (" + DimensionText(d) + ") needs even exponents");
      }
      info.type = ValueType::Real();
      info.type.dimension = {d.metre / 2, d.kilogram / 2, d.second / 2};
      // The root of a negative constant is no number; Fold then leaves it to the evaluation
      // instead of refusing it here.
      Fold(info, constant, std::sqrt(first.value));
      return;
    }
    case Function::Atan2: {
      const PartInfo& second = *arguments[1];
      // Only the ratio of the two matters to the angle, so they may have units as long as these
      // cancel.
      if (second.type.dimension != first.type.dimension) {
        Refuse(kDimension, argumentNode(1).column,
               "the arguments of atan2 need one dimension: " + Describe(first.type) + " and " + Describe(second.type));
      }
      info.type = AngleType();
      Fold(info, constant, std::atan2(first.value, second.value));
      return;
    }
    default:
      break;
    }
    // The others take plain numbers (angles among them).
    if (!first.type.dimension.IsNone()) {
      Refuse(kDimension, argumentNode(0).column,
             name() + " takes a plain number, not " + Describe(first.type) + ": divide it by a unit first, as in " +
                 name() + "(Length / 1 mm)");
    }
    const bool rounding =
        node.function == Function::Floor || node.function == Function::Ceil || node.function == Function::Round;
    const bool angle =
        node.function == Function::Asin || node.function == Function::Acos || node.function == Function::Atan;
    info.type = angle ? AngleType() : ValueType::Real();
    // Marking the result as whole is what lets a formula with floor, ceil or round at its outside
    // serve an Integer parameter.
    info.type.whole = rounding;
    Fold(info, constant, detail::ApplyFunction(node.function, first.value));
  }

  void AnalyseIf(const Node& node, PartInfo& info, const std::vector<const PartInfo*>& arguments) {
    const PartInfo& condition = *arguments[0];
    const PartInfo& yes = *arguments[1];
    const PartInfo& no = *arguments[2];
    if (condition.type.valueClass != ValueClass::Boolean) {
      Refuse(kKind, _tree.Child(node, 0).column, "the condition of if is a Boolean, not " + Describe(condition.type));
    }
    const int column = _tree.Child(node, 2).column;
    auto both = [&] { return Describe(yes.type) + " and " + Describe(no.type); };
    // Both values are checked even if the condition is a constant, so the branch not taken must
    // fit as well.
    if (yes.type.valueClass != no.type.valueClass) {
      Refuse(kKind, column, "the two values of if are of one kind, not " + both());
    }
    if (yes.type.IsNumber() && yes.type.dimension != no.type.dimension) {
      Refuse(kDimension, column, "the two values of if have one dimension, not " + both());
    }
    info.type = yes.type;
    // The type has to hold for whichever value is chosen, so wholeness and magnitude survive only
    // where both agree.
    info.type.whole = yes.type.whole && no.type.whole;
    if (yes.type.magnitude != no.type.magnitude) info.type.magnitude = nullptr;
    if (condition.constant) {
      // A constant condition settles the value now. If the chosen side is not constant, this part
      // is not either, and EmitCall emits that side alone.
      const PartInfo& chosen = condition.value != 0.0 ? yes : no;
      Fold(info, chosen.constant, chosen.value);
    }
  }

  static ValueType AngleType() {
    const MagnitudeDefinition* angle = FindMagnitudeDefinition("Angle");
    // Without a definition of that name, angles are treated as plain numbers.
    return angle ? ValueType::Of(*angle) : ValueType::Real();
  }

  void CheckResult(const ValueType& given, const ValueType& wanted) {
    // Fits alone decides; the rest only finds the words for the refusal, from the coarsest
    // mismatch to the finest. That is why equal kinds and equal dimensions are taken to leave only
    // wholeness as the cause.
    if (Fits(given, wanted)) return;
    const Node& root = _tree.nodes[_tree.root];
    if (given.valueClass != wanted.valueClass) {
      Refuse(kKind, root.column, "the formula gives " + Describe(given) + ", not " + Describe(wanted));
    }
    if (given.dimension == wanted.dimension) {
      Refuse(kKind, root.column,
             "the formula gives a number that may not be whole, not " + Describe(wanted) +
                 ": make it whole with floor, ceil or round");
    }
    const bool product =
        root.kind == NodeKind::Binary && (root.op == BinaryOperator::Multiply || root.op == BinaryOperator::Divide);
    if (product) {
      const std::uint32_t left = _tree.ChildIndex(root, 0);
      const std::uint32_t right = _tree.ChildIndex(root, 1);
      // For a product the message names both operands, whose types are still in `_info`, and
      // points at the right one rather than at the start of the formula.
      Refuse(kDimension, _tree.nodes[right].column,
             Describe(_info[left].type) + " " + InWords(root.op) + " " + Describe(_info[right].type) + " is " +
                 DescribeResult(given) + ", not " + Describe(wanted));
    }
    Refuse(kDimension, root.column, "the formula gives " + DescribeResult(given) + ", not " + Describe(wanted));
  }

  // ---- Steps ----

  std::size_t Step(detail::Op op, int column, std::uint32_t operand = 0, double number = 0.0) {
    // Steps and columns grow together, so a step's index also finds its column. The index is
    // returned for the jumps, whose target is filled in later.
    _formula._code.push_back({op, operand, number});
    _formula._columns.push_back(column);
    return _formula._code.size() - 1;
  }

  void Push(int count = 1) {
    // A negative count takes values off: the conversion to unsigned wraps, and 2 plus -1 still
    // gives 1. The count must mirror what each step does to the stack, as the greatest depth is
    // stored in the formula.
    _depth += count;
    _maxDepth = std::max(_maxDepth, _depth);
  }
  void PushText(int count = 1) {
    _textDepth += count;
    _maxTextDepth = std::max(_maxTextDepth, _textDepth);
  }

  // Points the jump at the step that will be emitted next, so it must be called just before the
  // code the jump leads to.
  void Patch(std::size_t jump) { _formula._code[jump].operand = static_cast<std::uint32_t>(_formula._code.size()); }

  void Emit(std::uint32_t index) {
    using detail::Op;
    const Node& node = _tree.nodes[index];
    const PartInfo& info = _info[index];
    // A folded part becomes a single step whatever its size: `2 * 3` is one push of 6, and its
    // children are not visited.
    if (info.constant) {
      Step(Op::PushNumber, node.column, 0, info.value);
      Push();
      return;
    }
    switch (node.kind) {
    case NodeKind::Number:
    case NodeKind::Boolean:
      Step(Op::PushNumber, node.column, 0, info.value);
      Push();
      return;
    case NodeKind::Text:
      _formula._texts.push_back(_tree.texts[node.text]);
      Step(Op::PushText, node.column, static_cast<std::uint32_t>(_formula._texts.size() - 1));
      PushText();
      return;
    case NodeKind::Name:
    case NodeKind::Path:
      // Texts have a stack and steps of their own, but the slot counts through the same list of
      // inputs for both.
      if (info.type.valueClass == ValueClass::String) {
        Step(Op::PushTextInput, node.column, info.slot);
        PushText();
      } else {
        Step(Op::PushInput, node.column, info.slot);
        Push();
      }
      return;
    case NodeKind::Negate:
      Emit(_tree.ChildIndex(node, 0));
      // Takes one value and leaves one, so the depth stays as it is.
      Step(Op::Negate, node.operatorColumn);
      return;
    case NodeKind::Not:
      Emit(_tree.ChildIndex(node, 0));
      Step(Op::Not, node.operatorColumn);
      return;
    case NodeKind::Binary:
      EmitBinary(node);
      return;
    case NodeKind::Call:
      EmitCall(node);
      return;
    }
  }

  void EmitBinary(const Node& node) {
    using detail::Op;
    const std::uint32_t leftIndex = _tree.ChildIndex(node, 0);
    const std::uint32_t rightIndex = _tree.ChildIndex(node, 1);
    const int column = _tree.nodes[rightIndex].column;
    // The left side is enough to tell: the analysis has refused operands of different kinds.
    const bool texts = _info[leftIndex].type.valueClass == ValueClass::String;
    switch (node.op) {
    case BinaryOperator::Or:
    case BinaryOperator::And: {
      Emit(leftIndex);
      const std::size_t jump = Step(node.op == BinaryOperator::Or ? Op::OrJump : Op::AndJump, column);
      // The right side is counted as replacing the left value, not as lying on top of it: one
      // Boolean is left whether or not the jump is taken.
      Push(-1);
      Emit(rightIndex);
      Patch(jump);
      return;
    }
    case BinaryOperator::Power: {
      Emit(leftIndex);
      // The exponent is never emitted as a value; the analysis made sure it is a constant, so it
      // travels inside the step.
      const double exponent = _info[rightIndex].value;
      if (exponent == 2.0) {
        Step(Op::Square, column);
      } else {
        Step(Op::Power, column, 0, exponent);
      }
      return;
    }
    default:
      break;
    }
    if (texts) {
      Emit(leftIndex);
      Emit(rightIndex);
      switch (node.op) {
      case BinaryOperator::Add:
        Step(Op::Concatenate, column);
        // Two texts become one.
        PushText(-1);
        return;
      case BinaryOperator::Equal:
        Step(Op::TextEqual, column);
        break;
      default:
        Step(Op::TextNotEqual, column);
        break;
      }
      // A comparison uses up both texts and leaves its Boolean on the stack of numbers.
      PushText(-2);
      Push();
      return;
    }
    const int arithmetic = ArithmeticIndex(node.op);
    Emit(leftIndex);
    if (arithmetic >= 0) {
      // The right operand read by the step itself: half the steps of the usual "a * b".
      const PartInfo& right = _info[rightIndex];
      const NodeKind rightKind = _tree.nodes[rightIndex].kind;
      if (right.constant) {
        // The sum relies on AddNumber, SubtractNumber, MultiplyNumber and DivideNumber following
        // one another in Op: for `Length * 2` the index is 2, which gives MultiplyNumber. The
        // right side takes no place on the stack.
        Step(static_cast<Op>(static_cast<int>(Op::AddNumber) + arithmetic), column, 0, right.value);
        return;
      }
      if (rightKind == NodeKind::Name || rightKind == NodeKind::Path) {
        // The four steps that read an input must stand in the same order. `a * b` becomes
        // PushInput 0 and MultiplyInput 1, with a depth of 1.
        Step(static_cast<Op>(static_cast<int>(Op::AddInput) + arithmetic), column, right.slot);
        return;
      }
    }
    Emit(rightIndex);
    // Both operands have been on the stack at once, which the greatest depth has recorded; the
    // step leaves one value. `(a + b) * (c + d)` therefore needs a depth of 2.
    Push(-1);
    switch (node.op) {
    case BinaryOperator::Add:
      Step(Op::Add, column);
      return;
    case BinaryOperator::Subtract:
      Step(Op::Subtract, column);
      return;
    case BinaryOperator::Multiply:
      Step(Op::Multiply, column);
      return;
    case BinaryOperator::Divide:
      Step(Op::Divide, column);
      return;
    case BinaryOperator::Less:
      Step(Op::Less, column);
      return;
    case BinaryOperator::LessEqual:
      Step(Op::LessEqual, column);
      return;
    case BinaryOperator::Greater:
      Step(Op::Greater, column);
      return;
    case BinaryOperator::GreaterEqual:
      Step(Op::GreaterEqual, column);
      return;
    case BinaryOperator::Equal:
      Step(Op::Equal, column);
      return;
    default:
      Step(Op::NotEqual, column);
      return;
    }
  }

  /// The place of + - * / among the steps that take their right operand themselves.
  static int ArithmeticIndex(BinaryOperator op) {
    // These numbers follow the order of the steps in Op; a change of order there must be made here
    // too.
    switch (op) {
    case BinaryOperator::Add:
      return 0;
    case BinaryOperator::Subtract:
      return 1;
    case BinaryOperator::Multiply:
      return 2;
    case BinaryOperator::Divide:
      return 3;
    default:
      return -1;
    }
  }

  void EmitCall(const Node& node) {
    using detail::Op;
    const int column = node.operatorColumn;
    if (node.function == Function::If) {
      const std::uint32_t condition = _tree.ChildIndex(node, 0);
      const std::uint32_t yes = _tree.ChildIndex(node, 1);
      const std::uint32_t no = _tree.ChildIndex(node, 2);
      // Only the chosen side is emitted. Parameters named in the other one stay among the
      // references, so their values still have places among the inputs.
      if (_info[condition].constant) {
        Emit(_info[condition].value != 0.0 ? yes : no);
        return;
      }
      const bool texts = _info[yes].type.valueClass == ValueClass::String;
      Emit(condition);
      // The target is not known until the first value has been emitted. `if(c, a, b)` becomes 0
      // PushInput c, 1 JumpIfFalse to 4, 2 PushInput a, 3 Jump to 5, 4 PushInput b, and 5 is
      // whatever follows.
      const std::size_t toElse = Step(Op::JumpIfFalse, column);
      Push(-1);
      Emit(yes);
      const std::size_t toEnd = Step(Op::Jump, column);
      // Both branches start from the same stack.
      if (texts) {
        PushText(-1);
      } else {
        Push(-1);
      }
      // Set after the closing jump of the first branch, so that a false condition lands on the
      // first step of the second.
      Patch(toElse);
      Emit(no);
      Patch(toEnd);
      return;
    }
    Emit(_tree.ChildIndex(node, 0));
    switch (node.function) {
    case Function::Min:
    case Function::Max:
      // Reduced pair by pair: min(a, b, c) gives a, b, Min, c, Min, so plain arguments never need
      // more than two places.
      for (std::uint32_t i = 1; i < node.count; ++i) {
        Emit(_tree.ChildIndex(node, i));
        Step(node.function == Function::Min ? Op::Min : Op::Max, column);
        Push(-1);
      }
      return;
    case Function::Atan2:
      Emit(_tree.ChildIndex(node, 1));
      Step(Op::Atan2, column);
      Push(-1);
      return;
    default:
      break;
    }
    // Each of these replaces the top value and leaves the depth alone. A new function of one
    // argument needs an entry here, since no step is emitted for one that is missing.
    static constexpr std::pair<Function, Op> kUnary[] = {
        {Function::Abs, Op::Abs},   {Function::Sqrt, Op::Sqrt},   {Function::Floor, Op::Floor},
        {Function::Ceil, Op::Ceil}, {Function::Round, Op::Round}, {Function::Sin, Op::Sin},
        {Function::Cos, Op::Cos},   {Function::Tan, Op::Tan},     {Function::Asin, Op::Asin},
        {Function::Acos, Op::Acos}, {Function::Atan, Op::Atan},   {Function::Exp, Op::Exp},
        {Function::Ln, Op::Ln},     {Function::Log10, Op::Log10}};
    for (const auto& [function, op] : kUnary) {
      if (function == node.function) Step(op, column);
    }
  }

  const SyntaxTree& _tree;
  const NameResolver& _names;
  // One entry for each node of the tree, under the node's index.
  std::vector<PartInfo> _info;
  CompiledFormula _formula;
  // The depth at the present point of emission, as opposed to the greatest so far.
  std::uint32_t _depth = 0;
  std::uint32_t _maxDepth = 0;
  std::uint32_t _textDepth = 0;
  std::uint32_t _maxTextDepth = 0;
};

CompileResult Compile(std::string_view text, const ValueType& wanted, const NameResolver& names) {
  CompileResult result;
  syntax::ParseResult parsed = syntax::Parse(text, kMaxNesting);
  // A syntax error ends the work here, before any name is looked up.
  if (!parsed.tree) {
    result.error = std::move(parsed.error);
    return result;
  }
  Compiler compiler(*parsed.tree, names);
  try {
    result.formula = compiler.Run(wanted);
  } catch (const Refusal& refusal) {
    result.error = refusal.error;
    // After an unknown name the list would stop at the names found before it, so it is handed out
    // only for the later refusals. The formula has not been moved out of the compiler in that
    // case.
    if (refusal.error.key != kUnknown) result.references = compiler.References();
  }
  return result;
}

std::string DescribeCycle(std::span<const std::string> paths) {
  if (paths.empty()) return "a cycle";
  std::string text = "a cycle: " + paths.front();
  // Runs one past the end, and the remainder leads back to the first path: A and B give "a cycle:
  // A uses B, which uses A", and A alone gives "a cycle: A uses A".
  for (std::size_t i = 1; i <= paths.size(); ++i) {
    text += i == 1 ? " uses " : ", which uses ";
    text += paths[i % paths.size()];
  }
  return text;
}

std::string FormulaError::Message(std::string_view parameterPath, std::string_view formulaText) const {
  std::string message = std::string(parameterPath) + ": formula \"" + std::string(formulaText) + "\": ";
  // A column of 0 stands for a fault without a place in the text, and the part is left out.
  if (column > 0) message += "column " + std::to_string(column) + ": ";
  return message + what;
}

} // namespace qor::formula
