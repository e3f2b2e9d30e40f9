// Fuzzes the formula compiler and evaluator. Any text, compiled for each kind of parameter: a
// refusal has one of the compiler's keys and a column within the text (or just past its end); a
// compiled formula's result fits its parameter, and evaluated on a few inputs gives a finite number
// (a whole one for an Integer) or a Formula/Domain error with a column within the text (or
// Formula/Limits for an Integer beyond the integers it holds), never a NaN or an infinity.
// Compiling twice gives the same answer.
#include "FuzzCheck.h"

#include "Formula/Formula.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using qor::formula::FormulaError;
using qor::formula::FormulaInput;
using qor::formula::FormulaValue;
using qor::formula::ResolvedName;
using qor::formula::ValueType;

ValueType Magnitude(std::string_view name) {
  return ValueType::Of(*qor::FindMagnitudeDefinition(name));
}

/// A few parameters of each kind, in the formula's object and by path.
class Names : public qor::formula::NameResolver {
public:
  Names() {
    _names = {{"Length", Magnitude("Length")},   {"Width", Magnitude("Length")},  {"Mass", Magnitude("Mass")},
              {"Density", Magnitude("Density")}, {"Volume", Magnitude("Volume")}, {"Angle", Magnitude("Angle")},
              {"Count", ValueType::Integer()},    {"Ratio", ValueType::Real()},    {"Painted", ValueType::Boolean()},
              {"Label", ValueType::String()}};
  }
  std::optional<ResolvedName> FindInOwnObject(std::string_view id) const override {
    for (std::size_t i = 0; i < _names.size(); ++i) {
      if (_names[i].first == id) return ResolvedName{i, _names[i].second};
    }
    return std::nullopt;
  }
  std::optional<ResolvedName> FindByPath(std::string_view path) const override {
    constexpr std::string_view object = "Bracket/";
    if (path.substr(0, object.size()) != object) return std::nullopt;
    return FindInOwnObject(path.substr(object.size()));
  }
  const ValueType& TypeOf(std::size_t key) const { return _names[key].second; }

private:
  std::vector<std::pair<std::string, ValueType>> _names;
};

bool IsCompilerKey(std::string_view key) {
  return key == qor::formula::kSyntax || key == qor::formula::kUnknown || key == qor::formula::kDimension ||
         key == qor::formula::kKind;
}

void CheckEvaluation(const qor::formula::CompiledFormula& formula, const Names& names, int columns,
                     const std::string& text) {
  // Inputs from ordinary to awkward: zeros, negatives, the largest finite numbers.
  constexpr std::array<double, 4> kNumbers{0.5, 0.0, -3.0, 1.7976931348623157e308};
  for (double number : kNumbers) {
    std::vector<FormulaInput> inputs;
    for (const qor::formula::Reference& reference : formula.References()) {
      const ValueType& type = names.TypeOf(reference.key);
      if (type.valueClass == qor::formula::ValueClass::String) {
        inputs.push_back(FormulaInput::Text(number > 0 ? "abc" : ""));
      } else if (type.valueClass == qor::formula::ValueClass::Boolean) {
        inputs.push_back(FormulaInput::Boolean(number != 0.0));
      } else {
        inputs.push_back(FormulaInput::Number(type.whole ? std::round(number) : number));
      }
    }
    FormulaValue value;
    value.number = 42.0;
    FormulaError error;
    if (formula.Evaluate(inputs, value, &error)) {
      FUZZ_CHECK(std::isfinite(value.number), "an evaluated number is finite: " + text);
      if (formula.ResultType().IsNumber() && formula.ResultType().whole) {
        FUZZ_CHECK(std::trunc(value.number) == value.number, "an integer formula gives a whole number: " + text);
      }
      continue;
    }
    // Formula/Limits only for an Integer beyond the integers it holds: no limits are given here.
    const bool integer = formula.ResultType().IsNumber() && formula.ResultType().whole;
    FUZZ_CHECK(error.key == qor::formula::kDomain || (integer && error.key == qor::formula::kLimits),
               "evaluation fails with Formula/Domain, or Formula/Limits for an Integer: " + text);
    FUZZ_CHECK(error.column >= 0 && error.column <= columns, "a domain error names a column of the text: " + text);
    FUZZ_CHECK(value.number == 42.0, "a failed evaluation leaves the result: " + text);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Names names;
  static const std::array<ValueType, 6> kWanted{ValueType::Real(),    ValueType::Integer(), ValueType::Boolean(),
                                                ValueType::String(),  Magnitude("Length"), Magnitude("Mass")};
  const std::string text(zundrel::fuzz::AsText(data, size));
  // Columns count characters; the bytes bound them.
  const int columns = static_cast<int>(text.size());
  for (const ValueType& wanted : kWanted) {
    const qor::formula::CompileResult result = qor::formula::Compile(text, wanted, names);
    const qor::formula::CompileResult again = qor::formula::Compile(text, wanted, names);
    FUZZ_CHECK(result.formula.has_value() == again.formula.has_value(), "compiling twice gives one answer: " + text);
    if (!result.formula) {
      FUZZ_CHECK(IsCompilerKey(result.error.key), "a refusal has a key of the compiler: " + text);
      FUZZ_CHECK(result.error.column >= 1 && result.error.column <= columns + 1,
                 "a refusal names a column of the text: " + text);
      FUZZ_CHECK(!result.error.what.empty(), "a refusal says what is wrong: " + text);
      FUZZ_CHECK(again.error.column == result.error.column && again.error.what == result.error.what,
                 "compiling twice gives one refusal: " + text);
      continue;
    }
    FUZZ_CHECK(qor::formula::Fits(result.formula->ResultType(), wanted), "the result fits the parameter: " + text);
    FUZZ_CHECK(!result.formula->Listing().empty(), "a compiled formula has steps: " + text);
    CheckEvaluation(*result.formula, names, columns, text);
  }
  return 0;
}
