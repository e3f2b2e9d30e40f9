// The evaluator against an independent one: generated formulas without units, written in the
// language with as few brackets as its precedence allows and for muparser with every bracket, give
// the same numbers within 1e-12 relative. A tree walker of the test's own, with the language's
// lazy and, or and if, tells which formulas meet a non-finite number on the way: exactly those are
// refused with Formula/Domain, and never is a NaN or an infinity given.
#include "FormulaTestSupport.h"

#include <gtest/gtest.h>
#include <muParser.h>

#include <array>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace {

using qor::formula::FormulaError;
using qor::formula::FormulaInput;
using qor::formula::FormulaValue;
using qor::formula::NameResolver;
using qor::formula::ResolvedName;
using qor::formula::ValueType;

#ifdef ZUNDREL_SANITIZED
// The thresholds at the end of the test are fractions of this count, so they scale with it.
constexpr int kFormulas = 10'000;
#else
constexpr int kFormulas = 100'000;
#endif

// The index in this array is the shared identity of a variable: Tree::variable, the test's array
// of values and muparser's bound variables use it directly, and the resolver's key is the index
// plus one. The order must therefore stay the same in all of them.
constexpr std::array<const char*, 5> kVariables{"a", "b", "c", "d", "e"};

class Variables : public NameResolver {
public:
  // Keys start at 1: "a" gets 1 and "e" gets 5. The test takes the one off again when it turns a
  // reference into an input.
  std::optional<ResolvedName> FindInOwnObject(std::string_view id) const override {
    for (std::size_t i = 0; i < kVariables.size(); ++i) {
      if (id == kVariables[i]) return ResolvedName{i + 1, ValueType::Real()};
    }
    return std::nullopt;
  }
  // Generated formulas use bare ids, so no path has to resolve.
  std::optional<ResolvedName> FindByPath(std::string_view) const override { return std::nullopt; }
};

// Power stands apart from Binary because its exponent is a literal kept in the node, not a
// subtree.
enum class Kind { Variable, Constant, Binary, Negate, Power, Call, If, Compare, Logic, Not };

/// A generated formula, evaluated by the test itself.
struct Tree {
  Kind kind = Kind::Constant;
  std::string op;   // "+", "and", "sqrt", ...
  // A Power node keeps its exponent here and in `value`, so it has just one part, the base.
  std::string text; // constants as written
  double value = 0; // constants
  std::size_t variable = 0;
  // Operands in the order written; for If they are the condition, the value when true and the
  // value when false.
  std::vector<std::unique_ptr<Tree>> parts;
};

/// The language's levels of precedence; an operand of a looser level is bracketed.
constexpr int kOr = 1, kAnd = 2, kNot = 3, kCompare = 4, kSum = 5, kProduct = 6, kUnary = 7, kPowerLevel = 8,
              kAtom = 9;

// One subtree in both notations. `level` is that of the loosest operator left open at the top of
// `ours`; `theirs` needs none, since each compound form there brings its own brackets. The default
// kAtom is right for names, constants, calls and if.
struct Written {
  std::string ours;
  std::string theirs;
  int level = kAtom;
};

// Everything random comes from one engine, so each draw shifts all later ones: a change to the
// tables or to the order of calls below gives a different series of formulas from the same seed.
class Generator {
public:
  explicit Generator(std::uint64_t seed) : _random(seed) {}

  // `depth` is the number of levels still allowed. At zero or below only a leaf can be chosen,
  // which ends the recursion; Boolean relies on this when it passes -1.
  std::unique_ptr<Tree> Number(int depth) {
    auto tree = std::make_unique<Tree>();
    // At the leaves, a parameter or a constant.
    const int choice = depth > 0 ? Pick(100) : Pick(100) < 60 ? 0 : 35;
    // With depth left, the shares are 30 % variables, 15 constants, 25 binary operators, 5
    // negations, 5 powers, 13 calls and 7 ifs. A leaf gets 0 or 35 as its choice, so it ends in
    // one of the first two branches.
    if (choice < 30) {
      tree->kind = Kind::Variable;
      tree->variable = Pick(kVariables.size());
    } else if (choice < 45) {
      static constexpr std::array<const char*, 10> kConstants{"2", "0.5", "3.25", "10", "1e-3",
                                                             "7",   "1.5e2", "pi",   "0.1", ".75"};
      tree->kind = Kind::Constant;
      tree->text = kConstants[Pick(kConstants.size())];
      // std::stod cannot read "pi", so the word takes its value from the library constant.
      tree->value = tree->text == "pi" ? std::numbers::pi : std::stod(tree->text);
    } else if (choice < 70) {
      static constexpr std::array<const char*, 4> kOperators{"+", "-", "*", "/"};
      tree->kind = Kind::Binary;
      tree->op = kOperators[Pick(kOperators.size())];
      tree->parts.push_back(Number(depth - 1));
      tree->parts.push_back(Number(depth - 1));
    } else if (choice < 75) {
      tree->kind = Kind::Negate;
      tree->parts.push_back(Number(depth - 1));
    } else if (choice < 80) {
      // The exponents -1 and -2 fail on a base of zero and 0.5 on a negative one, so powers also
      // lead to refusals.
      static constexpr std::array<const char*, 5> kExponents{"2", "3", "-1", "0.5", "-2"};
      tree->kind = Kind::Power;
      tree->text = kExponents[Pick(kExponents.size())];
      tree->value = std::stod(tree->text);
      tree->parts.push_back(Number(depth - 1));
    } else if (choice < 93) {
      // Write passes these names unchanged to both notations. A name added here must be known to
      // muparser or defined in Peer, and needs its own line in Evaluate, where a name not listed
      // ends up treated as max.
      static constexpr std::array<const char*, 17> kFunctions{"abs", "sqrt", "floor", "ceil", "round", "sin",
                                                             "cos", "tan",  "atan",  "exp",  "ln",    "log10",
                                                             "asin", "acos", "atan2", "min",  "max"};
      tree->kind = Kind::Call;
      tree->op = kFunctions[Pick(kFunctions.size())];
      std::size_t arguments = 1;
      if (tree->op == "atan2") arguments = 2;
      // min and max take two to four arguments.
      if (tree->op == "min" || tree->op == "max") arguments = 2 + Pick(3);
      for (std::size_t i = 0; i < arguments; ++i)
        tree->parts.push_back(Number(depth - 1));
    } else {
      tree->kind = Kind::If;
      tree->parts.push_back(Boolean(depth - 1));
      tree->parts.push_back(Number(depth - 1));
      tree->parts.push_back(Number(depth - 1));
    }
    return tree;
  }

  // At depth zero or below the choice is 0, a comparison of two leaves, since a Boolean has no
  // leaf of its own. Otherwise 55 % are comparisons, 30 % and/or, and 15 % not.
  std::unique_ptr<Tree> Boolean(int depth) {
    auto tree = std::make_unique<Tree>();
    const int choice = depth <= 0 ? 0 : Pick(100);
    if (choice < 55) {
      static constexpr std::array<const char*, 6> kComparisons{"<", "<=", ">", ">=", "==", "!="};
      tree->kind = Kind::Compare;
      tree->op = kComparisons[Pick(kComparisons.size())];
      tree->parts.push_back(Number(depth - 1));
      tree->parts.push_back(Number(depth - 1));
    } else if (choice < 85) {
      tree->kind = Kind::Logic;
      tree->op = Pick(2) == 0 ? "and" : "or";
      tree->parts.push_back(Boolean(depth - 1));
      tree->parts.push_back(Boolean(depth - 1));
    } else {
      tree->kind = Kind::Not;
      tree->parts.push_back(Boolean(depth - 1));
    }
    return tree;
  }

  // About half the values are negative and many lie beyond 1 in size, so sqrt, ln, asin and acos
  // often get arguments outside their domain. The standard fixes the engine's numbers but not this
  // distribution's algorithm, so the values may differ between standard libraries.
  double Value() {
    std::uniform_real_distribution<double> value(-4.0, 4.0);
    return value(_random);
  }

  // Gives 0 to count - 1; `count` must not be zero.
  int Pick(std::size_t count) { return static_cast<int>(_random() % count); }

private:
  std::mt19937_64 _random;
};

// A sum (5) as operand of a product (6) becomes "(a + b) * c", while a product inside a sum stays
// bare.
std::string Bracketed(const Written& written, int level) {
  return written.level < level ? "(" + written.ours + ")" : written.ours;
}

// Builds both notations from the leaves up. Each case brackets its operands by their level, then
// reports its own level so that the caller can do the same.
Written Write(const Tree& tree) {
  Written w;
  auto part = [&](std::size_t i) { return Write(*tree.parts[i]); };
  switch (tree.kind) {
  case Kind::Variable:
    w.ours = w.theirs = kVariables[tree.variable];
    return w;
  case Kind::Constant:
    w.ours = w.theirs = tree.text;
    return w;
  case Kind::Binary:
  case Kind::Compare:
  case Kind::Logic: {
    const Written left = part(0);
    const Written right = part(1);
    // This start value is the one the six comparison operators keep.
    int level = kCompare;
    if (tree.op == "+" || tree.op == "-") level = kSum;
    if (tree.op == "*" || tree.op == "/") level = kProduct;
    if (tree.op == "and") level = kAnd;
    if (tree.op == "or") level = kOr;
    // Left-associative: the right operand of the same level keeps its brackets.
    const int rightLevel = tree.kind == Kind::Compare ? kSum : level + 1;
    // With a - (b + c) the right side needs level 6 and the sum has 5, so it keeps its brackets;
    // in a - b + c the left side needs just 5 and stands bare. Operands of a comparison come from
    // Number, whose loosest level is kSum, so they never need any.
    const int leftLevel = tree.kind == Kind::Compare ? kSum : level;
    w.ours = Bracketed(left, leftLevel) + " " + tree.op + " " + Bracketed(right, rightLevel);
    const std::string theirs = tree.op == "and" ? "&&" : tree.op == "or" ? "||" : tree.op;
    w.theirs = "(" + left.theirs + theirs + right.theirs + ")";
    w.level = level;
    return w;
  }
  case Kind::Negate: {
    const Written operand = part(0);
    // A power stays bare, as in -a^2, which puts to the test that it binds tighter than the minus.
    // A product is bracketed, and a second minus gives "--a".
    w.ours = "-" + Bracketed(operand, kUnary);
    w.theirs = "(-" + operand.theirs + ")";
    w.level = kUnary;
    return w;
  }
  case Kind::Not: {
    const Written operand = part(0);
    // A comparison binds tighter than not and stays bare, "not a < b"; an and or an or is
    // bracketed.
    w.ours = "not " + Bracketed(operand, kNot);
    w.theirs = "(!" + operand.theirs + ")";
    w.level = kNot;
    return w;
  }
  case Kind::Power: {
    const Written base = part(0);
    // The base must be an atom, so a power as base is written (a^2)^3: powers group from the
    // right, and without brackets it would mean a^(2^3). The exponent follows bare even when
    // negative, as in a^-1.
    w.ours = Bracketed(base, kAtom) + "^" + tree.text;
    w.theirs = "(" + base.theirs + "^(" + tree.text + "))";
    w.level = kPowerLevel;
    return w;
  }
  case Kind::Call: {
    w.ours = tree.op + "(";
    w.theirs = tree.op + "(";
    for (std::size_t i = 0; i < tree.parts.size(); ++i) {
      const Written argument = part(i);
      // Commas separate the arguments, so they need no brackets at any level.
      w.ours += (i ? ", " : "") + argument.ours;
      w.theirs += (i ? "," : "") + argument.theirs;
    }
    w.ours += ")";
    w.theirs += ")";
    return w;
  }
  case Kind::If: {
    const Written condition = part(0);
    const Written yes = part(1);
    const Written no = part(2);
    w.ours = "if(" + condition.ours + ", " + yes.ours + ", " + no.ours + ")";
    // muparser gets the conditional operator, with each part and the whole in brackets.
    w.theirs = "((" + condition.theirs + ")?(" + yes.theirs + "):(" + no.theirs + "))";
    return w;
  }
  }
  return w;
}

/// The test's own evaluation: what the language says, with `failed` set when a number on the way
/// is not finite.
double Evaluate(const Tree& tree, const std::array<double, 5>& values, bool& failed) {
  // Evaluates a part at the moment it is called. A part that is never asked for cannot set
  // `failed`, and this is what makes and, or and if lazy here.
  auto at = [&](std::size_t i) { return Evaluate(*tree.parts[i], values, failed); };
  // Records the failure but lets the walk go on. `failed` is never cleared, so the caller must
  // start it as false, and once it is set the returned number means nothing.
  auto check = [&](double x) {
    if (!std::isfinite(x)) failed = true;
    return x;
  };
  switch (tree.kind) {
  case Kind::Variable:
    return values[tree.variable];
  case Kind::Constant:
    return tree.value;
  case Kind::Binary: {
    const double a = at(0);
    const double b = at(1);
    if (tree.op == "+") return check(a + b);
    if (tree.op == "-") return check(a - b);
    if (tree.op == "*") return check(a * b);
    return check(a / b);
  }
  case Kind::Negate:
    // Operations that give a finite result for each finite argument, such as this one, abs, floor
    // or sin, go without the check: a bad operand was recorded where it arose.
    return -at(0);
  case Kind::Power:
    return check(std::pow(at(0), tree.value));
  case Kind::Call: {
    const double x = at(0);
    if (tree.op == "abs") return std::fabs(x);
    if (tree.op == "sqrt") return check(std::sqrt(x));
    if (tree.op == "floor") return std::floor(x);
    if (tree.op == "ceil") return std::ceil(x);
    if (tree.op == "round") return std::round(x);
    if (tree.op == "sin") return std::sin(x);
    if (tree.op == "cos") return std::cos(x);
    if (tree.op == "tan") return check(std::tan(x));
    if (tree.op == "atan") return std::atan(x);
    if (tree.op == "exp") return check(std::exp(x));
    if (tree.op == "ln") return check(std::log(x));
    if (tree.op == "log10") return check(std::log10(x));
    if (tree.op == "asin") return check(std::asin(x));
    if (tree.op == "acos") return check(std::acos(x));
    if (tree.op == "atan2") return std::atan2(x, at(1));
    // What is left is min and max, folded from the left over two to four arguments.
    double result = x;
    for (std::size_t i = 1; i < tree.parts.size(); ++i) {
      const double y = at(i);
      result = tree.op == "min" ? (y < result ? y : result) : (y > result ? y : result);
    }
    return result;
  }
  case Kind::If:
    // Truth values travel as 1.0 and 0.0, so a condition is tested against zero.
    return at(0) != 0.0 ? at(1) : at(2);
  case Kind::Compare: {
    const double a = at(0);
    const double b = at(1);
    if (tree.op == "<") return a < b;
    if (tree.op == "<=") return a <= b;
    if (tree.op == ">") return a > b;
    if (tree.op == ">=") return a >= b;
    if (tree.op == "==") return a == b;
    return a != b;
  }
  case Kind::Logic: {
    // The operators && and || of C++ call at(1) only when the left side does not decide.
    const bool left = at(0) != 0.0;
    if (tree.op == "and") return left && at(1) != 0.0;
    return left || at(1) != 0.0;
  }
  case Kind::Not:
    return at(0) == 0.0;
  }
  return 0.0;
}

// std::floor is overloaded, so its bare name would not tell DefineFun which function to take; this
// wrapper and those below have one signature each.
double Floor(double x) {
  return std::floor(x);
}
double Ceil(double x) {
  return std::ceil(x);
}
double Round(double x) {
  return std::round(x);
}
double Atan2(double y, double x) {
  return std::atan2(y, x);
}
double Not(double x) {
  return x == 0.0 ? 1.0 : 0.0;
}

/// muparser with the language's names: pi exactly, the functions it lacks, and `!`. Its optimizer
/// is off, so that it computes the same operations in the same order rather than rewritten ones
/// (a - 2 + 3 as a + 1): the comparison is then about the structure of formulas, not rounding.
struct Peer {
  mu::Parser parser;
  // The parser keeps pointers to these elements, so new values must be assigned into this array,
  // and a copied Peer would still read the variables of the first.
  std::array<double, 5> values{};

  Peer() {
    parser.EnableOptimizer(false);
    for (std::size_t i = 0; i < kVariables.size(); ++i)
      parser.DefineVar(kVariables[i], &values[i]);
    parser.DefineConst("pi", std::numbers::pi);
    parser.DefineFun("floor", Floor);
    parser.DefineFun("ceil", Ceil);
    parser.DefineFun("round", Round);
    parser.DefineFun("atan2", Atan2);
    // Write hands `!` an operand that is already in brackets, so the precedence of this operator
    // does not matter.
    parser.DefineInfixOprt("!", Not);
  }
};

// The margin is purely relative: near 1000 it is about 1e-9, while zero is close to nothing but
// zero. A NaN is close to no number.
bool Close(double a, double b) {
  if (a == b) return true;
  return std::fabs(a - b) <= 1e-12 * std::max(std::fabs(a), std::fabs(b));
}

TEST(FormulaDifferential, AgreesWithMuparserOnGeneratedFormulas) {
  Generator generator(0x5eed'f00d);
  Peer peer;
  const Variables names;
  int compared = 0;
  int refused = 0;
  for (int formula = 0; formula < kFormulas; ++formula) {
    const bool boolean = generator.Pick(5) == 0;
    // One formula in five is Boolean, with depth 4; the others are numbers with depth 1 to 5.
    const std::unique_ptr<Tree> tree = boolean ? generator.Boolean(4) : generator.Number(1 + generator.Pick(5));
    const Written written = Write(*tree);
    const auto compiled = qor::formula::Compile(written.ours, boolean ? ValueType::Boolean() : ValueType::Real(), names);
    ASSERT_TRUE(compiled.formula) << written.ours << ": " << compiled.error.what;

    std::array<double, 5> values{};
    for (double& value : values)
      value = generator.Value();
    std::vector<FormulaInput> inputs;
    // Inputs go in the order of the formula's references, which hold only the variables it uses,
    // so there may be fewer than five.
    for (const qor::formula::Reference& reference : compiled.formula->References())
      inputs.push_back(FormulaInput::Number(values[reference.key - 1]));
    FormulaValue ours;
    FormulaError error;
    const bool computed = compiled.formula->Evaluate(inputs, ours, &error);
    bool failed = false;
    const double expected = Evaluate(*tree, values, failed);
    // The walker decides which outcome is right, and both directions are checked: a failure it saw
    // must be refused, and a formula it could compute must not be.
    if (failed) {
      ASSERT_FALSE(computed) << written.ours << " gave " << ours.number;
      ASSERT_EQ(error.key, qor::formula::kDomain) << written.ours;
      ++refused;
      continue;
    }
    ASSERT_TRUE(computed) << written.ours << ": " << error.what;
    ASSERT_TRUE(std::isfinite(ours.number));
    ASSERT_TRUE(Close(ours.number, expected)) << written.ours << ": " << ours.number << " != " << expected;

    // Assigned in place, because the parser's variables point into this array.
    peer.values = values;
    double theirs = 0.0;
    try {
      peer.parser.SetExpr(written.theirs);
      // muparser parses at the first Eval after SetExpr, so errors of syntax can surface here and
      // both calls stand inside the try.
      theirs = peer.parser.Eval();
    } catch (const mu::Parser::exception_type& problem) {
      FAIL() << written.theirs << ": " << problem.GetMsg();
    }
    ASSERT_TRUE(Close(ours.number, theirs))
        << written.ours << " gives " << ours.number << "; muparser, " << written.theirs << ", gives " << theirs;
    ++compared;
  }
  RecordProperty("compared", compared);
  RecordProperty("refused", refused);
  // Most formulas are compared; enough of the rest reach the errors of evaluation.
  EXPECT_GT(compared, kFormulas * 6 / 10);
  // At 100'000 formulas this asks for more than 2'000 refusals beside more than 60'000
  // comparisons. It guards against a change to the generator that would leave one side hardly
  // tested.
  EXPECT_GT(refused, kFormulas / 50);
}

} // namespace
