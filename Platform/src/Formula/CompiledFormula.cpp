// Evaluating compiled formulas: a stack machine over the steps, run first without any check but
// one for non-finite numbers, and run again with every check only when that one fails, to name
// the step that went wrong.
#include "Formula/Formula.h"

#include "Formula/FormulaOperations.h"
#include "Knowledge/NumberText.h"
#include "Knowledge/ValueText.h"

#include <array>
#include <cmath>

namespace qor::formula {

namespace {

using detail::Instruction;
using detail::Op;

/// Numbers a formula's stack holds without taking memory from the heap.
constexpr std::uint32_t kInlineStack = 32;

/// Where a checked run stopped, and why.
struct Fault {
  // Index of the step in the code; Evaluate looks up the column to report with it.
  std::size_t step = 0;
  std::string what;
};

std::string Number(double x) {
  return FormatShortest(x);
}

} // namespace

/// The machine. kChecked: every step that can fail checks its operands and reports the first
/// fault; otherwise the steps only note whether some number stopped being finite.
template <bool kChecked>
static bool Run(const std::vector<Instruction>& code, const std::vector<std::string>& constants,
                const std::vector<Reference>& references, std::span<const FormulaInput> inputs, double* stack,
                std::string* texts, double& number, std::string* text, Fault* fault) {
  // The stacks have no bounds checks here, so the caller must size both for the deepest point the
  // code reaches.
  double* top = stack; // the next free place
  std::string* textTop = texts;
  // Once false it stays false, so a number that overflows midway fails the run even if later steps
  // make it finite again: in 1 / (1e308 * 10) the product is infinite and the quotient 0, yet the
  // run is refused.
  bool finite = true;
  const Instruction* const begin = code.data();
  const Instruction* const end = begin + code.size();
  // Returns false in both runs so that a case can leave with one return statement. The fast run is
  // given a null fault, which is why the writes to it are compiled only into the checked run.
  auto fail = [&](const Instruction* at, std::string what) {
    if constexpr (kChecked) {
      fault->step = static_cast<std::size_t>(at - begin);
      fault->what = std::move(what);
    }
    return false;
  };
  // The checks of a result: in the checked run a named fault, in the other a note.
#define ZUNDREL_RESULT(value, what)                                                                                    \
  do {                                                                                                                 \
    if constexpr (kChecked) {                                                                                          \
      if (!detail::Finite(value)) return fail(at, what);                                                               \
    } else {                                                                                                           \
      finite &= detail::Finite(value);                                                                                 \
    }                                                                                                                  \
  } while (false)

  // A jump sets `at` to one step before its target, because the loop's own increment follows.
  for (const Instruction* at = begin; at != end; ++at) {
    switch (at->op) {
    case Op::PushNumber:
      *top++ = at->number;
      break;
    case Op::PushInput: {
      // The operand indexes inputs and references alike, so the caller must pass the inputs in the
      // order of the references and at least as many. Nothing here checks the length.
      const double x = inputs[at->operand].number;
      // The message is an argument of the macro, so its strings are put together only in the
      // checked run, and there only when the number fails.
      ZUNDREL_RESULT(x, "the value of " + references[at->operand].name + " is no finite number");
      *top++ = x;
      break;
    }
    case Op::Add:
      // Two-operand steps share this pattern: the right operand was pushed last, so after the
      // decrement it is top[0] and the left one is top[-1], which takes the result. With 7 and 2
      // on the stack, Subtract leaves 5 in the place of the 7.
      --top;
      top[-1] += top[0];
      ZUNDREL_RESULT(top[-1], "the sum is too large");
      break;
    case Op::Subtract:
      --top;
      top[-1] -= top[0];
      ZUNDREL_RESULT(top[-1], "the difference is too large");
      break;
    case Op::Multiply:
      --top;
      top[-1] *= top[0];
      ZUNDREL_RESULT(top[-1], "the product is too large");
      break;
    case Op::Divide:
      --top;
      if constexpr (kChecked) {
        // Tested before dividing, since the infinity or NaN that follows would otherwise be
        // reported as a quotient that is too large. The fast run needs no test: that same infinity
        // or NaN clears `finite`.
        if (top[0] == 0.0) return fail(at, "division by zero");
      }
      top[-1] /= top[0];
      ZUNDREL_RESULT(top[-1], "the quotient is too large");
      break;
    // In the steps that end in Number the right operand is in the instruction itself, so the stack
    // keeps its depth and only its last number changes.
    case Op::AddNumber:
      top[-1] += at->number;
      ZUNDREL_RESULT(top[-1], "the sum is too large");
      break;
    case Op::SubtractNumber:
      top[-1] -= at->number;
      ZUNDREL_RESULT(top[-1], "the difference is too large");
      break;
    case Op::MultiplyNumber:
      top[-1] *= at->number;
      ZUNDREL_RESULT(top[-1], "the product is too large");
      break;
    case Op::DivideNumber:
      if constexpr (kChecked) {
        if (at->number == 0.0) return fail(at, "division by zero");
      }
      top[-1] /= at->number;
      ZUNDREL_RESULT(top[-1], "the quotient is too large");
      break;
    case Op::AddInput:
    case Op::SubtractInput:
    case Op::MultiplyInput:
    // The four steps share the check of the input, so a bad input is blamed by name before the
    // arithmetic can blame its result. The inner switch then picks the operation.
    case Op::DivideInput: {
      const double x = inputs[at->operand].number;
      ZUNDREL_RESULT(x, "the value of " + references[at->operand].name + " is no finite number");
      switch (at->op) {
      case Op::AddInput:
        top[-1] += x;
        ZUNDREL_RESULT(top[-1], "the sum is too large");
        break;
      case Op::SubtractInput:
        top[-1] -= x;
        ZUNDREL_RESULT(top[-1], "the difference is too large");
        break;
      case Op::MultiplyInput:
        top[-1] *= x;
        ZUNDREL_RESULT(top[-1], "the product is too large");
        break;
      // Only DivideInput gets here, as the outer case admits just these four steps.
      default:
        if constexpr (kChecked) {
          if (x == 0.0) return fail(at, "division by zero: " + references[at->operand].name + " is 0");
        }
        top[-1] /= x;
        ZUNDREL_RESULT(top[-1], "the quotient is too large");
        break;
      }
      break;
    }
    // No finite check: changing the sign of a finite number cannot make it infinite. The same
    // holds for the absolute value and the roundings below.
    case Op::Negate:
      top[-1] = -top[-1];
      break;
    case Op::Square:
      top[-1] *= top[-1];
      ZUNDREL_RESULT(top[-1], "the square is too large");
      break;
    // The base is on the stack and the exponent in the instruction, so the step replaces one
    // number.
    case Op::Power: {
      const double base = top[-1];
      if constexpr (kChecked) {
        if (base == 0.0 && at->number < 0) return fail(at, "zero to a negative power");
        // The exponent is fractional when cutting off its decimals changes it: for 2.5, trunc
        // gives 2 and a negative base is refused, while for 3 it gives 3 and the base passes.
        if (base < 0.0 && std::trunc(at->number) != at->number) {
          return fail(at, "a negative number (" + Number(base) + ") to a fractional power");
        }
      }
      top[-1] = detail::Power(base, at->number);
      ZUNDREL_RESULT(top[-1], "the power is too large");
      break;
    }
    // Comparisons leave 1 or 0 on the number stack, which the jumps and Not read as true and
    // false. They need no finite check, as their result is one of these two.
    case Op::Less:
      --top;
      top[-1] = top[-1] < top[0] ? 1.0 : 0.0;
      break;
    case Op::LessEqual:
      --top;
      top[-1] = top[-1] <= top[0] ? 1.0 : 0.0;
      break;
    case Op::Greater:
      --top;
      top[-1] = top[-1] > top[0] ? 1.0 : 0.0;
      break;
    case Op::GreaterEqual:
      --top;
      top[-1] = top[-1] >= top[0] ? 1.0 : 0.0;
      break;
    // Exact comparison without a tolerance: 0.1 + 0.2 and 0.3 differ in their last bits and give
    // 0.
    case Op::Equal:
      --top;
      top[-1] = top[-1] == top[0] ? 1.0 : 0.0;
      break;
    case Op::NotEqual:
      --top;
      top[-1] = top[-1] != top[0] ? 1.0 : 0.0;
      break;
    // Any number but zero counts as true, so Not turns 5 into 0 and 0 into 1.
    case Op::Not:
      top[-1] = top[-1] == 0.0 ? 1.0 : 0.0;
      break;
    case Op::Abs:
      top[-1] = std::fabs(top[-1]);
      break;
    case Op::Sqrt:
      // Checked before the root is taken so that the message can show the operand, which the
      // result overwrites.
      if constexpr (kChecked) {
        if (top[-1] < 0.0) return fail(at, "the square root of a negative number (" + Number(top[-1]) + ")");
      }
      top[-1] = std::sqrt(top[-1]);
      ZUNDREL_RESULT(top[-1], "the square root of a negative number");
      break;
    case Op::Floor:
      top[-1] = std::floor(top[-1]);
      break;
    case Op::Ceil:
      top[-1] = std::ceil(top[-1]);
      break;
    // Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
    case Op::Round:
      top[-1] = std::round(top[-1]);
      break;
    // The angle is in radians, as the standard library takes it. Sine and cosine stay within -1 to
    // 1 and need no check, unlike the tangent.
    case Op::Sin:
      top[-1] = std::sin(top[-1]);
      break;
    case Op::Cos:
      top[-1] = std::cos(top[-1]);
      break;
    case Op::Tan:
      top[-1] = std::tan(top[-1]);
      ZUNDREL_RESULT(top[-1], "the tangent is too large");
      break;
    case Op::Asin:
    case Op::Acos:
      if constexpr (kChecked) {
        // Written as a negated comparison so that a NaN, for which each comparison is false, is
        // refused too.
        if (!(std::fabs(top[-1]) <= 1.0)) {
          return fail(at, std::string(at->op == Op::Asin ? "asin" : "acos") + " of a number outside -1 to 1 (" +
                              Number(top[-1]) + ")");
        }
      }
      top[-1] = at->op == Op::Asin ? std::asin(top[-1]) : std::acos(top[-1]);
      ZUNDREL_RESULT(top[-1], "a number outside -1 to 1");
      break;
    case Op::Atan:
      top[-1] = std::atan(top[-1]);
      break;
    case Op::Exp:
      top[-1] = std::exp(top[-1]);
      ZUNDREL_RESULT(top[-1], "the exponential is too large");
      break;
    case Op::Ln:
    // Both logarithms share the test for a positive operand. In the fast run zero gives minus
    // infinity and a negative number NaN, and the check of the result catches either.
    case Op::Log10:
      if constexpr (kChecked) {
        if (!(top[-1] > 0.0))
          return fail(at, "the logarithm of a number that is not positive (" + Number(top[-1]) + ")");
      }
      top[-1] = at->op == Op::Ln ? std::log(top[-1]) : std::log10(top[-1]);
      ZUNDREL_RESULT(top[-1], "the logarithm of a number that is not positive");
      break;
    // The number pushed first is y and the second x, in the order std::atan2 takes them. Swapping
    // them would give another angle.
    case Op::Atan2:
      --top;
      top[-1] = std::atan2(top[-1], top[0]);
      break;
    case Op::Min:
      --top;
      top[-1] = detail::Minimum(top[-1], top[0]);
      break;
    case Op::Max:
      --top;
      top[-1] = detail::Maximum(top[-1], top[0]);
      break;
    // The operand is the index of the step to go on with. For operand 7 `at` is set to step 6 and
    // the loop's increment makes it 7; an operand equal to the code's size ends the run.
    case Op::Jump:
      at = begin + at->operand - 1;
      break;
    // The condition is taken off the stack whether or not the jump is made, so both branches start
    // at the same depth.
    case Op::JumpIfFalse:
      --top;
      if (top[0] == 0.0) at = begin + at->operand - 1;
      break;
    // When the left side is false it stays on the stack as the result and the right side is jumped
    // over. Otherwise it is dropped, so that the right side's value takes its place. Both ways the
    // depth at the target is the same.
    case Op::AndJump:
      if (top[-1] == 0.0) {
        at = begin + at->operand - 1;
      } else {
        --top;
      }
      break;
    // The mirror of AndJump: a left side that is not zero is kept as it is, so 5 stays 5, and the
    // right side is not run, nor can it cause a fault.
    case Op::OrJump:
      if (top[-1] != 0.0) {
        at = begin + at->operand - 1;
      } else {
        --top;
      }
      break;
    // Texts have a stack of their own, and the string already in the place is assigned over, so
    // its memory can be reused.
    case Op::PushText:
      *textTop++ = constants[at->operand];
      break;
    case Op::PushTextInput:
      (textTop++)->assign(inputs[at->operand].text);
      break;
    // The right text is appended to the left in place: "ab" then "cd" become "abcd".
    case Op::Concatenate:
      --textTop;
      textTop[-1] += textTop[0];
      break;
    case Op::TextEqual:
    case Op::TextNotEqual: {
      // Takes both operands off the text stack, while the answer goes onto the number stack, where
      // the jumps expect it.
      textTop -= 2;
      const bool equal = textTop[0] == textTop[1];
      *top++ = (equal == (at->op == Op::TextEqual)) ? 1.0 : 0.0;
      break;
    }
    }
  }
#undef ZUNDREL_RESULT
  // Reached with `finite` false only in the fast run, as the checked run returns at its first
  // fault.
  if (!finite) return false;
  // The result is read from the bottom of its stack, so the code must end with its one value
  // there. The caller chooses the stack: a null `text` means the number.
  if (text) {
    *text = std::move(texts[0]);
  } else {
    number = stack[0];
  }
  return true;
}

// Runs the fast machine, then converts and checks the number against the integer range and the
// caller's limits. The result is written only at the very end, so on failure it keeps what it
// held. A null error means the caller wants no reason, and a null limits that there are none to
// keep.
bool CompiledFormula::Evaluate(std::span<const FormulaInput> inputs, FormulaValue& result, FormulaError* error,
                               const ResultLimits* limits) const {
  std::array<double, kInlineStack> inlineStack;
  std::vector<double> heapStack;
  double* stack = inlineStack.data();
  // A depth of 32 still fits the array; 33 goes to the heap. The array is left uninitialized,
  // which costs nothing, since steps write a place before they read it.
  if (_stackDepth > kInlineStack) {
    heapStack.resize(_stackDepth);
    stack = heapStack.data();
  }
  std::vector<std::string> texts(_textDepth);
  const bool isText = _result.valueClass == ValueClass::String;
  double number = 0.0;
  std::string text;
  if (!Run<false>(_code, _texts, _references, inputs, stack, texts.data(), number, isText ? &text : nullptr, nullptr)) {
    // Without an error to fill, the slower second run would have no use and is skipped.
    if (!error) return false;
    Fault fault;
    for (std::string& t : texts)
      t.clear();
    // Starts again from the first step with the same inputs, so it takes the same branches as the
    // fast run up to the fault. Should it find none, the error names no step and has column 0.
    if (Run<true>(_code, _texts, _references, inputs, stack, texts.data(), number, nullptr, &fault)) {
      *error = {kDomain, 0, "the result is no finite number"};
    } else {
      *error = {kDomain, _columns[fault.step], std::move(fault.what)};
    }
    return false;
  }
  if (_result.IsNumber() && _result.whole) {
    // The range is tested before IntegerOf converts, and the limits below then see the converted
    // number.
    if (!IsIntegerInRange(number)) {
      if (error) {
        *error = {kLimits, 0,
                  "the result " + FormatFixed(number, 0) + " is outside the integers an Integer holds, " +
                      FormatFixed(kLowestInteger, 0) + " to " + FormatFixed(kHighestInteger, 0)};
      }
      return false;
    }
    number = IntegerOf(number);
  }
  if (limits && !isText && _result.IsNumber()) {
    std::string unit;
    // The unit serves the messages only: number and bound are compared as they are, and the same
    // symbol is put after both.
    if (_result.magnitude) {
      unit = ' ';
      unit += _result.magnitude->mksSymbol;
    }
    // Returns false for the caller to pass on, and builds the message only if there is an error to
    // hold it.
    auto outside = [&](const char* side, const char* beyond, double bound) {
      if (error) {
        *error = {kLimits, 0,
                  "the result " + Number(number) + unit + " is " + beyond + " the " + side + " limit " + Number(bound) +
                      unit};
      }
      return false;
    };
    // A bound that is included may be reached. With a lower limit of 5, the result 5 passes if it
    // is included; if not, it is refused as "not above" the limit.
    if (limits->min && (limits->minIncluded ? number < *limits->min : number <= *limits->min)) {
      return outside("lower", limits->minIncluded ? "below" : "not above", *limits->min);
    }
    if (limits->max && (limits->maxIncluded ? number > *limits->max : number >= *limits->max)) {
      return outside("upper", limits->maxIncluded ? "above" : "not below", *limits->max);
    }
  }
  // Only the member that fits the result's class is written; the other keeps its old value.
  if (isText) {
    result.text = std::move(text);
  } else {
    result.number = number;
  }
  return true;
}

// Writes one line for each step: its name, then its number or operand if it has one. Jump targets
// are step indexes counted from 0, so "Jump 7" leads to the eighth line.
std::string CompiledFormula::Listing() const {
  static constexpr const char* kNames[] = {"PushNumber",
                                           "PushInput",
                                           "Add",
                                           "Subtract",
                                           "Multiply",
                                           "Divide",
                                           "AddNumber",
                                           "SubtractNumber",
                                           "MultiplyNumber",
                                           "DivideNumber",
                                           "AddInput",
                                           "SubtractInput",
                                           "MultiplyInput",
                                           "DivideInput",
                                           "Negate",
                                           "Square",
                                           "Power",
                                           "Less",
                                           "LessEqual",
                                           "Greater",
                                           "GreaterEqual",
                                           "Equal",
                                           "NotEqual",
                                           "Not",
                                           "Abs",
                                           "Sqrt",
                                           "Floor",
                                           "Ceil",
                                           "Round",
                                           "Sin",
                                           "Cos",
                                           "Tan",
                                           "Asin",
                                           "Acos",
                                           "Atan",
                                           "Exp",
                                           "Ln",
                                           "Log10",
                                           "Atan2",
                                           "Min",
                                           "Max",
                                           "Jump",
                                           "JumpIfFalse",
                                           "AndJump",
                                           "OrJump",
                                           "PushText",
                                           "PushTextInput",
                                           "Concatenate",
                                           "TextEqual",
                                           "TextNotEqual"};
  // The names are looked up by the value of Op, so they must stand in the order of the
  // enumeration. This catches a name too many or too few, but not two that are swapped.
  static_assert(std::size(kNames) == static_cast<std::size_t>(Op::TextNotEqual) + 1);
  std::string listing;
  for (const Instruction& step : _code) {
    listing += kNames[static_cast<std::size_t>(step.op)];
    switch (step.op) {
    case Op::PushNumber:
    case Op::AddNumber:
    case Op::SubtractNumber:
    case Op::MultiplyNumber:
    case Op::DivideNumber:
    case Op::Power:
      listing += ' ';
      listing += Number(step.number);
      break;
    case Op::PushInput:
    case Op::PushTextInput:
    case Op::AddInput:
    case Op::SubtractInput:
    case Op::MultiplyInput:
    case Op::DivideInput:
    case Op::Jump:
    case Op::JumpIfFalse:
    case Op::AndJump:
    case Op::OrJump:
    // Shows the index of the constant, not its text, so a line break in a text cannot split the
    // listing's line.
    case Op::PushText:
      listing += ' ';
      listing += std::to_string(step.operand);
      break;
    default:
      break;
    }
    listing += '\n';
  }
  return listing;
}

} // namespace qor::formula
