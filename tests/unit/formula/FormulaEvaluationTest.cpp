// Formulas evaluated from their compiled form: units, precedence, kinds, laziness, the steps the
// compiler makes, and the errors of evaluation (never a NaN or an infinity).
#include "FormulaTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>

namespace {

using qor::formula::CompileResult;
using qor::formula::FormulaError;
using qor::formula::FormulaInput;
using qor::formula::FormulaValue;
using qor::formula::ResultLimits;
using qor::formula::ValueType;
using qor::formula::testing::CompileFor;
using qor::formula::testing::Magnitude;
using qor::formula::testing::ProductNames;

/// The stored values of the test product, by id in Bracket (or path), in MKS units.
std::vector<FormulaInput> InputsOf(const qor::formula::CompiledFormula& formula,
                                   const std::map<std::string, FormulaInput>& values) {
  std::vector<FormulaInput> inputs;
  // The inputs must stand in the order of the references, as Evaluate matches them by position.
  for (const qor::formula::Reference& reference : formula.References()) {
    std::string name = reference.name;
    // The prefix has 8 characters: "Bracket/Length" becomes "Length", while "Bracket/Arm/Width"
    // has a further slash and keeps its whole path, which is also its key in the map.
    if (name.rfind("Bracket/", 0) == 0 && name.find('/', 8) == std::string::npos) name = name.substr(8);
    auto found = values.find(name);
    // A name without a stored value counts as 0. The case with Angle, which is not in the map,
    // depends on it.
    inputs.push_back(found == values.end() ? FormulaInput::Number(0.0) : found->second);
  }
  return inputs;
}

// One map shared by the tests, so it is handed out const; a test that needs another value changes
// a copy. Some entries matter by their value: Ratio is negative for the domain of sqrt, and the
// parameter pi is 5 so that it cannot be mistaken for the constant.
const std::map<std::string, FormulaInput>& Stored() {
  static const std::map<std::string, FormulaInput> values{
      {"Length", FormulaInput::Number(0.1)},     {"Width", FormulaInput::Number(0.04)},
      {"Pitch", FormulaInput::Number(0.03)},     {"Area", FormulaInput::Number(0.0004)},
      {"Volume", FormulaInput::Number(0.002)},   {"Density", FormulaInput::Number(7850)},
      {"Mass", FormulaInput::Number(2)},         {"Time", FormulaInput::Number(4)},
      {"Force", FormulaInput::Number(60)},       {"Torque", FormulaInput::Number(3)},
      {"Count", FormulaInput::Number(4)},        {"Ratio", FormulaInput::Number(-4)},
      {"Painted", FormulaInput::Boolean(true)},  {"Label", FormulaInput::Text("A")},
      {"Arm.1", FormulaInput::Number(0.2)},      {"pi", FormulaInput::Number(5)},
      {"Bracket/Arm/Width", FormulaInput::Number(0.5)}, {"Épaisseur", FormulaInput::Number(0.003)},
  };
  return values;
}

struct ValueCase {
  // Becomes part of the test's name, so it must be unique within its suite and made of letters and
  // digits.
  const char* name;
  const char* text;
  ValueType wanted;
  double number;
  // When null, `number` is compared; otherwise the text is, and `number` is ignored.
  const char* string;
};

class FormulaValueTest : public ::testing::TestWithParam<ValueCase> {};

TEST_P(FormulaValueTest, ComputesTheValueInMKSUnits) {
  const ValueCase& c = GetParam();
  const CompileResult compiled = CompileFor(c.text, c.wanted);
  ASSERT_TRUE(compiled.formula) << compiled.error.what;
  const std::vector<FormulaInput> inputs = InputsOf(*compiled.formula, Stored());
  FormulaValue value;
  FormulaError error;
  ASSERT_TRUE(compiled.formula->Evaluate(inputs, value, &error)) << error.what;
  if (c.string) {
    EXPECT_EQ(value.text, c.string);
  } else {
    // The margin is relative, about 1.6e-13 for 15.7. The tiny addend keeps it above zero where 0
    // is expected, which still asks for practically exact zero.
    EXPECT_NEAR(value.number, c.number, std::fabs(c.number) * 1e-14 + 1e-300);
  }
  // The same inputs give the same result every time: nothing of a run stays behind.
  FormulaValue again;
  ASSERT_TRUE(compiled.formula->Evaluate(inputs, again));
  // Compared exactly, without a margin: a second run over the same inputs must repeat the first to
  // the last bit.
  EXPECT_EQ(again.number, value.number);
  EXPECT_EQ(again.text, value.text);
}

const ValueType kReal = ValueType::Real();
const ValueType kInteger = ValueType::Integer();
const ValueType kBoolean = ValueType::Boolean();
const ValueType kString = ValueType::String();
const ValueType kLength = Magnitude("Length");

// The expected numbers follow from the stored values in MKS units: 7850 * 0.002 is 15.7; 0.1 /
// 0.03 is 3.33, whose floor plus one is 4; 36 km/h is 10 m/s, so 10 s give 100 m; 1500 rpm are 25
// per second; 2 bar on 3 cm2 are 200000 * 0.0003 = 60 N. "3 N.mm" must be read as one symbol,
// 0.003, not as N.m followed by an m. In "2.5kg/m3" the slash belongs to the unit and is no
// division.
INSTANTIATE_TEST_SUITE_P(
    Units, FormulaValueTest,
    ::testing::Values(
        ValueCase{"MassOfDensityAndVolume", "Density * Volume", Magnitude("Mass"), 15.7, nullptr},
        ValueCase{"HoleCount", "floor(Length / Pitch) + 1", kInteger, 4, nullptr},
        ValueCase{"SymbolWithSlash", "2.5kg/m3 * 2 m3", Magnitude("Mass"), 5, nullptr},
        ValueCase{"SpeedTimesTime", "36 km/h * 10 s", kLength, 100, nullptr},
        ValueCase{"RevolutionsPerMinute", "1500 rpm", Magnitude("Frequency"), 25, nullptr},
        ValueCase{"TorqueOverLength", "3 N.m / 2 mm", Magnitude("Force"), 1500, nullptr},
        ValueCase{"LongestSymbolWins", "3 N.mm", Magnitude("Torque"), 0.003, nullptr},
        ValueCase{"PressureOnAnArea", "2 bar * 3 cm2", Magnitude("Force"), 60, nullptr},
        ValueCase{"Litres", "2 l + 500 cm3", Magnitude("Volume"), 0.0025, nullptr},
        ValueCase{"SquareRootOfAnArea", "sqrt(Area)", kLength, 0.02, nullptr},
        ValueCase{"SquareOfALength", "Length^2", Magnitude("Area"), 0.01, nullptr},
        ValueCase{"DensityOfMassAndVolume", "Mass / Volume", Magnitude("Density"), 1000, nullptr},
        ValueCase{"PressureOfForceAndArea", "Force / Area", Magnitude("Pressure"), 150000, nullptr},
        ValueCase{"ForceOfTorqueAndLength", "Torque / Length", Magnitude("Force"), 30, nullptr},
        ValueCase{"VelocityOfLengthAndTime", "Length / Time", Magnitude("Velocity"), 0.025, nullptr},
        ValueCase{"FrequencyOfTime", "1 / Time", Magnitude("Frequency"), 0.25, nullptr},
        ValueCase{"DegreesAreRadians", "90 deg", Magnitude("Angle"), std::numbers::pi / 2, nullptr},
        ValueCase{"SineOfAnAngle", "sin(90 deg)", kReal, 1, nullptr},
        ValueCase{"AngleOfTwoLengths", "atan2(Width, Width)", Magnitude("Angle"), std::numbers::pi / 4, nullptr},
        ValueCase{"ExactUnitComparison", "Length == 100 mm", kBoolean, 1, nullptr},
        ValueCase{"PlainNumberForAnAngle", "2 * Angle + 0.5", Magnitude("Angle"), 0.5, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// Several cases would give another number under another grouping. -2^2 is -(2^2) = -4, not 4;
// 2^3^2 is 2^9 = 512, not 64; 24 / 4 / 2 is 3, not 12. The rounding case adds 3, -3 and 1, where
// rounding halves to even would give 0. A bare pi is the constant, while the quoted path reaches
// the parameter holding 5 and gives 10. In "not Length > 1 m and Painted" the not covers just the
// comparison: 0.1 > 1 is false, so both sides are true.
INSTANTIATE_TEST_SUITE_P(
    Language, FormulaValueTest,
    ::testing::Values(
        ValueCase{"ProductBeforeSum", "1 + 2 * 3", kInteger, 7, nullptr},
        ValueCase{"Brackets", "(1 + 2) * 3", kInteger, 9, nullptr},
        ValueCase{"DifferencesFromTheLeft", "10 - 4 - 3", kInteger, 3, nullptr},
        ValueCase{"QuotientsFromTheLeft", "24 / 4 / 2", kReal, 3, nullptr},
        ValueCase{"PowerBeforeUnaryMinus", "-2^2", kReal, -4, nullptr},
        ValueCase{"PowersFromTheRight", "2^3^2", kReal, 512, nullptr},
        ValueCase{"NegativeExponent", "2^-1", kReal, 0.5, nullptr},
        ValueCase{"DoubleMinus", "--3", kInteger, 3, nullptr},
        ValueCase{"RoundHalfAwayFromZero", "round(2.5) + round(-2.5) + round(0.5)", kInteger, 1, nullptr},
        ValueCase{"Ceiling", "ceil(Length / Pitch)", kInteger, 4, nullptr},
        ValueCase{"MinimumOfThree", "min(Length, Width, 3 cm)", kLength, 0.03, nullptr},
        ValueCase{"MaximumOfIntegers", "max(Count, 3) * 2 + 1", kInteger, 9, nullptr},
        ValueCase{"Absolute", "abs(-Length)", kLength, 0.1, nullptr},
        ValueCase{"Logarithms", "exp(ln(8)) + log10(1000)", kReal, 11, nullptr},
        ValueCase{"PiIsAWordOfTheLanguage", "pi", kReal, std::numbers::pi, nullptr},
        ValueCase{"ParameterNamedLikeAWord", "`Bracket/pi` * 2", kReal, 10, nullptr},
        ValueCase{"PathToAnotherObject", "`Bracket/Arm/Width` + Width", kLength, 0.54, nullptr},
        ValueCase{"IdWithAPoint", "Arm.1 * 2", kLength, 0.4, nullptr},
        ValueCase{"IdWithAccents", "Épaisseur * 2", kLength, 0.006, nullptr},
        ValueCase{"WholeNumberForAReal", "Count * 2", kReal, 8, nullptr},
        ValueCase{"IfOfLengths", "if(Painted, 10 mm, 20 mm)", kLength, 0.01, nullptr},
        ValueCase{"NotAndComparison", "not Length > 1 m and Painted", kBoolean, 1, nullptr},
        ValueCase{"BooleanEquality", "Painted == true", kBoolean, 1, nullptr},
        ValueCase{"ChosenString", "if(Length > 5 cm, \"long\", \"short\")", kString, 0, "long"},
        ValueCase{"JoinedStrings", "Label + \"-\" + \"B\"", kString, 0, "A-B"},
        ValueCase{"EscapesInStrings", "\"a \\\"quoted\\\" \\\\ word\"", kString, 0, "a \"quoted\" \\ word"},
        ValueCase{"StringEquality", "Label == \"A\" and Label != \"B\"", kBoolean, 1, nullptr},
        // Only what decides is evaluated: the other operand would divide by zero.
        ValueCase{"OrStopsAtTrue", "Painted or Length / 0 mm > 1", kBoolean, 1, nullptr},
        ValueCase{"AndStopsAtFalse", "not Painted and Length / 0 mm > 1", kBoolean, 0, nullptr},
        ValueCase{"IfEvaluatesOneBranch", "if(Ratio > 0, sqrt(Ratio), 0)", kReal, 0, nullptr},
        ValueCase{"ConstantConditionChoosesAtCompileTime", "if(1 > 2, Width, Length)", kLength, 0.1, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CompiledFormula, ReadsEachParameterOnceInTheOrderWritten) {
  // Width is written three times and Length twice, once by path and once by id, yet two references
  // must come out: parameters are told apart by key, not by spelling.
  const CompileResult compiled = CompileFor("Width + `Bracket/Length` + Width * Length / Width", kLength);
  ASSERT_TRUE(compiled.formula);
  const auto& references = compiled.formula->References();
  ASSERT_EQ(references.size(), 2u);
  const ProductNames names;
  EXPECT_EQ(references[0].key, names.KeyOf("Bracket/Width"));
  // The name is kept as first written, here the bare id and below the path.
  EXPECT_EQ(references[0].name, "Width");
  EXPECT_EQ(references[0].column, 1);
  EXPECT_EQ(references[1].key, names.KeyOf("Bracket/Length"));
  EXPECT_EQ(references[1].name, "Bracket/Length");
  // Columns count from 1, and a quoted name starts at its opening backquote: "Width + " fills the
  // first eight.
  EXPECT_EQ(references[1].column, 9);
}

// The compiled form folds constants and gives + - * / their right operand when it is a constant
// or a parameter: the usual formula is one step per operator.
TEST(CompiledFormula, FoldsConstantsAndFusesOperands) {
  // When a formula does not compile, the error text is returned instead, so the failed comparison
  // shows the reason.
  auto listing = [](const char* text, const ValueType& wanted) {
    const CompileResult compiled = CompileFor(text, wanted);
    return compiled.formula ? compiled.formula->Listing() : compiled.error.what;
  };
  // The number after an Input step is the position in References(), so one input can appear in
  // several steps without being listed twice.
  EXPECT_EQ(listing("Density * Volume", Magnitude("Mass")), "PushInput 0\nMultiplyInput 1\n");
  EXPECT_EQ(listing("floor(Length / Pitch) + 1", kInteger), "PushInput 0\nDivideInput 1\nFloor\nAddNumber 1\n");
  // 2 + 3 is folded to 5 and 2 mm becomes 0.002 in metres, so neither the brackets nor the unit
  // costs a step when the formula runs.
  EXPECT_EQ(listing("Length * (2 + 3) / 2 mm", kReal), "PushInput 0\nMultiplyNumber 5\nDivideNumber 0.002\n");
  EXPECT_EQ(listing("sqrt(2) * pi", kReal), "PushNumber 4.442882938158366\n");
  // The right side of the minus is itself computed, so it cannot be fused: its value is built on
  // the stack and a plain Subtract takes both. The last division can still take Width directly, as
  // input 1 again.
  EXPECT_EQ(listing("Length^2 - Width^3 / Width", Magnitude("Area")),
            "PushInput 0\nSquare\nPushInput 1\nPower 3\nDivideInput 1\nSubtract\n");
  // A constant that is no finite number is left to the evaluation, which names its column.
  EXPECT_EQ(listing("1 / 0", kReal), "PushNumber 1\nDivideNumber 0\n");
  // Steps count from 0, and these are five, so the jump to 5 goes past the end: when Painted is
  // true, it is the result and Count is never read. A comparison has no fused form here, so its
  // constant is pushed first.
  EXPECT_EQ(listing("Painted or Count > 2", kBoolean), "PushInput 0\nOrJump 5\nPushInput 1\nPushNumber 2\nGreater\n");
}

struct DomainCase {
  const char* name;
  const char* text;
  double ratio; // the value of Ratio
  std::string_view key;
  // Counted from 1 in the text of the formula.
  int column;
  // A fragment the message must contain, not the whole of it.
  const char* what;
};

class FormulaDomainTest : public ::testing::TestWithParam<DomainCase> {};

TEST_P(FormulaDomainTest, ReportsTheStepThatCannotBeComputedAndKeepsTheResult) {
  const DomainCase& c = GetParam();
  const CompileResult compiled = CompileFor(c.text, kReal);
  ASSERT_TRUE(compiled.formula) << compiled.error.what;
  // A copy, since the stored map is shared with the other tests.
  std::map<std::string, FormulaInput> values = Stored();
  values["Ratio"] = FormulaInput::Number(c.ratio);
  const std::vector<FormulaInput> inputs = InputsOf(*compiled.formula, values);
  FormulaValue value;
  // A mark that none of the formulas would produce, so that any write to the result shows.
  value.number = 123.0;
  FormulaError error;
  EXPECT_FALSE(compiled.formula->Evaluate(inputs, value, &error));
  EXPECT_EQ(value.number, 123.0) << "a failed evaluation leaves the result";
  EXPECT_EQ(error.key, c.key);
  EXPECT_EQ(error.column, c.column) << error.what;
  EXPECT_NE(error.what.find(c.what), std::string::npos) << error.what;
  // The error argument is optional, and leaving it out must not turn a failure into a success.
  EXPECT_FALSE(compiled.formula->Evaluate(inputs, value)) << "without an error to fill, it fails all the same";
}

// For an operator the column is where its right operand starts, for a function where its name
// starts: in "Length / Ratio / 1 m" Ratio begins at 10, and sqrt(Ratio) reports 1. "Ratio * 1e300
// * 1e300" groups from the left, so the first product, 4e300, still fits a double, and the second
// overflows and is reported at 17. When the divisor is a parameter, the message also names it; a
// computed divisor has no name to give.
INSTANTIATE_TEST_SUITE_P(
    Errors, FormulaDomainTest,
    ::testing::Values(
        DomainCase{"DivisionByAParameter", "Length / Ratio / 1 m", 0, qor::formula::kDomain, 10,
                   "division by zero: Ratio is 0"},
        DomainCase{"DivisionByAnExpression", "Length / (Width - Width)", 0, qor::formula::kDomain, 10,
                   "division by zero"},
        DomainCase{"DivisionByAConstantZero", "1 / 0", 0, qor::formula::kDomain, 5, "division by zero"},
        DomainCase{"SquareRootOfANegative", "sqrt(Ratio)", -4, qor::formula::kDomain, 1,
                   "the square root of a negative number (-4)"},
        DomainCase{"LogarithmOfZero", "ln(Ratio)", 0, qor::formula::kDomain, 1,
                   "the logarithm of a number that is not positive (0)"},
        DomainCase{"ArcSineBeyondOne", "asin(Ratio)", 2, qor::formula::kDomain, 1,
                   "asin of a number outside -1 to 1 (2)"},
        DomainCase{"ExponentialTooLarge", "exp(Ratio)", 1000, qor::formula::kDomain, 1,
                   "the exponential is too large"},
        DomainCase{"ProductTooLarge", "Ratio * 1e300 * 1e300", 4, qor::formula::kDomain, 17,
                   "the product is too large"},
        DomainCase{"FractionalPowerOfANegative", "Ratio ^ 0.5", -4, qor::formula::kDomain, 9,
                   "a negative number (-4) to a fractional power"},
        DomainCase{"ZeroToANegativePower", "(Ratio - Ratio) ^ -1", 3, qor::formula::kDomain, 19,
                   "zero to a negative power"},
        // An infinity in the middle is an error even where the rest would hide it.
        DomainCase{"HiddenInfinity", "min(1 / Ratio, 2)", 0, qor::formula::kDomain, 9, "division by zero: Ratio is 0"},
        DomainCase{"InfinityCompared", "if(1 / Ratio > 1, 1, 2)", 0, qor::formula::kDomain, 8, "division by zero"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FormulaLimits, RefusesAResultOutsideTheParametersLimits) {
  const CompileResult compiled = CompileFor("Length * 2", kLength);
  ASSERT_TRUE(compiled.formula);
  const std::vector<FormulaInput> inputs = InputsOf(*compiled.formula, Stored());
  FormulaValue value;
  FormulaError error;
  ResultLimits limits;
  // Length * 2 is 0.2, so this limit is exceeded. The other limits keep their defaults, which do
  // not stand in the way.
  limits.max = 0.15;
  EXPECT_FALSE(compiled.formula->Evaluate(inputs, value, &error, &limits));
  EXPECT_EQ(error.key, qor::formula::kLimits);
  // The limits concern the result as a whole and no place in the text, so there is no column to
  // name.
  EXPECT_EQ(error.column, 0);
  EXPECT_EQ(error.what, "the result 0.2 m is above the upper limit 0.15 m");
  // Still the value it was created with: a result refused by its limits is not written either.
  EXPECT_EQ(value.number, 0.0);
  limits.max = 0.2;
  EXPECT_TRUE(compiled.formula->Evaluate(inputs, value, &error, &limits)) << "an included limit holds its own value";
  EXPECT_EQ(value.number, 0.2);
  // The limit is still 0.2, equal to the result, so excluding it alone turns the success into a
  // refusal, with its own wording.
  limits.maxIncluded = false;
  EXPECT_FALSE(compiled.formula->Evaluate(inputs, value, &error, &limits));
  EXPECT_EQ(error.what, "the result 0.2 m is not below the upper limit 0.2 m");
  // Starts afresh, because the excluded upper limit of 0.2 would still refuse the result and hide
  // the check of the lower one.
  limits = ResultLimits{};
  limits.min = 0.3;
  EXPECT_FALSE(compiled.formula->Evaluate(inputs, value, &error, &limits));
  EXPECT_EQ(error.what, "the result 0.2 m is below the lower limit 0.3 m");
}

// An Integer holds the integers of an int, and no -0.
TEST(FormulaLimits, AnIntegerResultIsAnIntegerAnIntegerHolds) {
  FormulaValue value;
  FormulaError error;
  // Count is 4, so the product is 4000000000, above the largest int. The formula compiles all the
  // same, as its value is known only when it runs.
  const CompileResult large = CompileFor("Count * 1000000000", kInteger);
  ASSERT_TRUE(large.formula);
  EXPECT_FALSE(large.formula->Evaluate(InputsOf(*large.formula, Stored()), value, &error));
  EXPECT_EQ(error.key, qor::formula::kLimits);
  EXPECT_EQ(error.what, "the result 4000000000 is outside the integers an Integer holds, -2147483648 to 2147483647");
  // 4 * 536870911 is 2147483644, and 3 more make 2147483647, the largest int: the bound itself is
  // still accepted.
  const CompileResult largest = CompileFor("Count * 536870911 + 3", kInteger);
  ASSERT_TRUE(largest.formula);
  EXPECT_TRUE(largest.formula->Evaluate(InputsOf(*largest.formula, Stored()), value, &error)) << error.what;
  EXPECT_EQ(value.number, 2147483647.0);
  // round(-0.4) is -0 in floating point, and times 4 it stays -0.
  const CompileResult negativeZero = CompileFor("round(-0.4) * Count", kInteger);
  ASSERT_TRUE(negativeZero.formula);
  ASSERT_TRUE(negativeZero.formula->Evaluate(InputsOf(*negativeZero.formula, Stored()), value, &error));
  // The sign bit has to be asked for, because -0.0 compares equal to 0.0.
  EXPECT_FALSE(std::signbit(value.number));
  // A Real holds far more: the same product is no error there.
  const CompileResult real = CompileFor("Count * 1000000000", kReal);
  ASSERT_TRUE(real.formula);
  EXPECT_TRUE(real.formula->Evaluate(InputsOf(*real.formula, Stored()), value, &error));
}

TEST(FormulaTypes, OfParameterTypesOfTheModelFile) {
  using qor::formula::TypeOfParameterType;
  EXPECT_EQ(TypeOfParameterType("IntegerParameter")->whole, true);
  EXPECT_EQ(TypeOfParameterType("BooleanParameter")->valueClass, qor::formula::ValueClass::Boolean);
  EXPECT_EQ(TypeOfParameterType("PartNumberFormattedStringParameter")->valueClass, qor::formula::ValueClass::String);
  // The exponents stand in the order length, mass, time: a density is kg per cubic metre, so -3,
  // 1, 0.
  EXPECT_EQ(TypeOfParameterType("DensityParameter")->dimension, (qor::Dimension{-3, 1, 0}));
  EXPECT_EQ(TypeOfParameterType("PressureParameter")->dimension, (qor::Dimension{-1, 1, -2}));
  // Angles are in radians, which are plain numbers, so sin can take them and 0.5 can be added to
  // one.
  EXPECT_TRUE(TypeOfParameterType("AngleParameter")->dimension.IsNone());
  // The name of a magnitude is not the name of a parameter type; the full name with its ending is
  // needed.
  EXPECT_FALSE(TypeOfParameterType("Length"));
  // The ending alone is not enough either: this name has it and is still unknown, while the longer
  // one for part numbers above is a string.
  EXPECT_FALSE(TypeOfParameterType("FormattedStringParameter"));
  // The text puts mass before length, unlike the order of the exponents, and leaves out an
  // exponent of 1.
  EXPECT_EQ(qor::formula::DimensionText({2, 1, -2}), "kg m^2 s^-2");
  // Without any dimension the text is "1", not empty.
  EXPECT_EQ(qor::formula::DimensionText({}), "1");
}

} // namespace
