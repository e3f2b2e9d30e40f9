// Every refusal of a formula: its key, the column it names and what it says is wrong.
#include "FormulaTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using qor::formula::CompileResult;
using qor::formula::ValueType;
using qor::formula::testing::CompileFor;
using qor::formula::testing::Magnitude;

// Checks that the formula compiler turns down bad input with an exact diagnosis. A RefusalCase
// pairs a formula and its wanted type with the expected error, and one parameterized test body
// sends it through CompileFor, which resolves names against the shared sample product. Four
// instantiations feed that body, one per error key: Syntax, Names, Dimensions and Kinds. Two plain
// tests at the end cover what a single table row cannot: the complete message, the list of
// references, the wording of cycles and the counting of columns in accented text.
struct RefusalCase {
  // Becomes the suffix of the test's name, so it must be unique within its instantiation and hold
  // only letters, digits and underscores, as GoogleTest requires.
  const char* name;
  // Owns its characters because Nested and Chain return temporaries; a pointer or view into those
  // would dangle once the table is built.
  std::string text;
  ValueType wanted;
  // A view is enough here, since the keys are constexpr and therefore refer to static storage.
  std::string_view key;
  // Counted from 1. A fault at the end of the formula is placed one past the last character:
  // "(Length + Width" has 15 characters, so its missing bracket is reported at 16.
  int column;
  // Only a part of the expected message. A row quotes as much wording as it wants to pin down,
  // from a bare "'Nope'" to a full sentence.
  const char* what;
};

class FormulaRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// The error text is streamed into each comparison of the error, so a failing row shows what the
// compiler really said. The key and column must match exactly, the wording only by substring.
TEST_P(FormulaRefusalTest, NamesTheKeyTheColumnAndTheFault) {
  const RefusalCase& c = GetParam();
  const CompileResult result = CompileFor(c.text, c.wanted);
  // Fatal on purpose: if the formula is accepted there is no refusal to compare, and the checks
  // below would only add noise.
  ASSERT_FALSE(result.formula) << c.text;
  EXPECT_EQ(result.error.key, c.key) << result.error.what;
  EXPECT_EQ(result.error.column, c.column) << result.error.what;
  EXPECT_NE(result.error.what.find(c.what), std::string::npos) << result.error.what;
}

// Wanted types for the tables. Magnitude gives Real for a name it does not find, so a misspelt
// magnitude here would not stop the build; it would show up as rows that expect "not a mass" but
// hear "not a number".
const ValueType kReal = ValueType::Real();
const ValueType kInteger = ValueType::Integer();
const ValueType kBoolean = ValueType::Boolean();
const ValueType kString = ValueType::String();
const ValueType kLength = Magnitude("Length");
const ValueType kMass = Magnitude("Mass");

// Local names for the library's own keys. Comparing with these constants rather than with literals
// keeps the rows valid if the text of a key changes.
constexpr std::string_view kSyntax = qor::formula::kSyntax;
constexpr std::string_view kUnknown = qor::formula::kUnknown;
constexpr std::string_view kDimension = qor::formula::kDimension;
constexpr std::string_view kKind = qor::formula::kKind;

// Wraps a single 1 in brackets: Nested(2) is "((1))". The depth must not be negative, because the
// cast to size_t would turn it into an enormous length.
std::string Nested(int depth) {
  return std::string(static_cast<std::size_t>(depth), '(') + "1" + std::string(static_cast<std::size_t>(depth), ')');
}

// Builds a sum without brackets: Chain(3) is "1+1+1". The n-th '+' stands at column 2n, which is
// how the expected column of the ChainTooLong row is found.
std::string Chain(int terms) {
  std::string text = "1";
  // Starts at 1 because the text already holds the first term; for terms of 1 or less the result
  // is just "1".
  for (int i = 1; i < terms; ++i)
    text += "+1";
  return text;
}

// A bad token is reported where it starts, an unclosed string or path at its opening mark, and a
// wrong argument count at the function's name. Depth is limited for brackets and for flat chains
// alike: Nested(300) fails at the 257th '(', column 257, and Chain(300) at the 256th '+', column 2
// * 256 = 512. In the row with 1e308 km the number itself fits a double, but the factor of 1000
// for kilometres takes it past the largest one, about 1.8e308.
INSTANTIATE_TEST_SUITE_P(
    Syntax, FormulaRefusalTest,
    ::testing::Values(
        RefusalCase{"Empty", "", kReal, kSyntax, 1, "the formula is empty"},
        RefusalCase{"OnlySpaces", "   ", kReal, kSyntax, 1, "the formula is empty"},
        RefusalCase{"UnclosedBracket", "(Length + Width", kLength, kSyntax, 16,
                    "expected ')' to close the '(' of column 1, found the end of the formula"},
        RefusalCase{"ClosingWithoutOpening", "Length)", kLength, kSyntax, 7, "a ')' without its '('"},
        RefusalCase{"MissingOperand", "Length *", kLength, kSyntax, 9, "expected a value, found the end of the formula"},
        RefusalCase{"TwoOperands", "Length Width", kLength, kSyntax, 8, "expected an operator, found 'Width'"},
        RefusalCase{"NameAfterANumberIsNoUnit", "2 kgs", kMass, kSyntax, 3, "found 'kgs', which is no unit symbol"},
        RefusalCase{"UnitCaseMatters", "(2 MM)", kLength, kSyntax, 4, "found 'MM', which is no unit symbol"},
        RefusalCase{"SingleEquals", "Count = 2", kBoolean, kSyntax, 7, "'=' is no operator: compare with '=='"},
        RefusalCase{"Ampersands", "Painted && true", kBoolean, kSyntax, 9, "write 'and'"},
        RefusalCase{"Exclamation", "!Painted", kBoolean, kSyntax, 1, "negate with 'not'"},
        RefusalCase{"UnknownFunction", "cube(Length)", kReal, kSyntax, 1, "'cube' is no function; the functions are abs"},
        RefusalCase{"FunctionNameWithoutCall", "min + 1", kReal, kSyntax, 1, "'min' is a function: write min(...)"},
        RefusalCase{"WordOfTheLanguageAsValue", "Length + and", kLength, kSyntax, 10, "expected a value, found 'and'"},
        RefusalCase{"TooFewArguments", "atan2(Length)", kReal, kSyntax, 1, "atan2 takes 2 arguments, not 1"},
        RefusalCase{"TooManyArguments", "sqrt(Area, Area)", kLength, kSyntax, 1, "sqrt takes 1 argument, not 2"},
        RefusalCase{"MinOfOne", "min(Length)", kLength, kSyntax, 1, "min takes 2 or more arguments, not 1"},
        RefusalCase{"IfOfTwo", "if(Painted, 1)", kReal, kSyntax, 1, "if takes 3 arguments, not 2"},
        RefusalCase{"UnclosedString", "\"abc", kString, kSyntax, 1, "the string has no closing '\"'"},
        RefusalCase{"UnknownEscape", "\"a\\nb\"", kString, kSyntax, 3, "a backslash is written \\\\"},
        RefusalCase{"UnclosedPath", "`Bracket/Length * 2", kLength, kSyntax, 1, "the path has no closing '`'"},
        RefusalCase{"EmptyPath", "`` + 1", kReal, kSyntax, 1, "an empty path"},
        RefusalCase{"UnexpectedCharacter", "Length # 2", kLength, kSyntax, 8, "unexpected character '#'"},
        RefusalCase{"UnexpectedCharacterAfterLetters", "Épaisseur € 2", kLength, kSyntax, 11,
                    "unexpected character '€'"},
        RefusalCase{"NoUnaryPlus", "+Length", kLength, kSyntax, 1, "expected a value, found '+'"},
        RefusalCase{"CommaOutsideACall", "Length, Width", kLength, kSyntax, 7, "expected an operator, found ','"},
        RefusalCase{"PowerRightAfterAUnit", "3 m^2", Magnitude("Area"), kSyntax, 4,
                    "write 3 m2 for three square metres, or (3 m)^2"},
        RefusalCase{"NumberOutOfRange", "1e400", kReal, kSyntax, 1, "the number 1e400 is out of range"},
        RefusalCase{"OutOfRangeThroughItsUnit", "Length + 1e308 km", kLength, kSyntax, 10,
                    "the number 1e308 km is out of range"},
        RefusalCase{"NotUtf8", "Length + \xff", kLength, kSyntax, 10, "not valid UTF-8"},
        RefusalCase{"BracketsTooDeep", Nested(300), kReal, kSyntax, 257, "nests deeper than 256 levels"},
        RefusalCase{"ChainTooLong", Chain(300), kReal, kSyntax, 512, "nests deeper than 256 levels"}),
    [](const auto& info) { return std::string(info.param.name); });

// The column is that of the unresolved name, or of the opening backtick for a path. In "Length +
// Mass + Nope" the sum already mixes dimensions at column 10, yet the expected refusal is the
// unknown name at 17. The misspellings must stay absent from ProductNames, or these formulas would
// resolve.
INSTANTIATE_TEST_SUITE_P(
    Names, FormulaRefusalTest,
    ::testing::Values(
        RefusalCase{"UnknownId", "Lenght * 2", kLength, kUnknown, 1, "no parameter 'Lenght' in the formula's object"},
        RefusalCase{"UnknownPath", "`Bracket/Nope` + Length", kLength, kUnknown, 1,
                    "no parameter at the path 'Bracket/Nope'"},
        RefusalCase{"SecondNameUnknown", "Length + Widht", kLength, kUnknown, 10, "'Widht'"},
        // Names are found before dimensions are checked: the unknown name is what to mend first.
        RefusalCase{"UnknownBeforeDimensions", "Length + Mass + Nope", kLength, kUnknown, 17, "'Nope'"},
        RefusalCase{"WordsWinOverIds", "pi + `Bracket/pie`", kReal, kUnknown, 6, "'Bracket/pie'"}),
    [](const auto& info) { return std::string(info.param.name); });

// Where two operands, arguments or branches disagree, the column is that of the later one: in
// "min(Length, Width, Mass)" the first two agree, so the fault is at Mass, column 20. A product or
// quotient that misses the wanted dimension is also reported at its right operand, while other
// results of the wrong dimension are reported at column 1. The square root of m^3 would need the
// exponent 1.5, hence the demand for even exponents.
INSTANTIATE_TEST_SUITE_P(
    Dimensions, FormulaRefusalTest,
    ::testing::Values(
        RefusalCase{"ProductOfTheWrongDimension", "Density * Length", kMass, kDimension, 11,
                    "a density times a length is kg m^-2, not a mass"},
        RefusalCase{"QuotientOfTheWrongDimension", "Mass / Length", Magnitude("Density"), kDimension, 8,
                    "a mass divided by a length is kg m^-1, not a density"},
        RefusalCase{"ProductNamedByItsMagnitude", "Length * Width", Magnitude("Volume"), kDimension, 10,
                    "a length times a length is an area, not a volume"},
        RefusalCase{"TimesAPlainNumberStaysWhatItIs", "Time * 2", Magnitude("Frequency"), kDimension, 8,
                    "a time times an integer is a time, not a frequency"},
        RefusalCase{"SumOfTwoDimensions", "Length + Mass", kLength, kDimension, 10,
                    "a length plus a mass: + needs quantities of one dimension"},
        RefusalCase{"PlainNumberAddedToALength", "Width + 2", kLength, kDimension, 9,
                    "a length plus an integer: + needs quantities of one dimension"},
        RefusalCase{"ResultOfAnotherMagnitude", "Length + Width", kMass, kDimension, 1,
                    "the formula gives a length, not a mass"},
        RefusalCase{"UnitOfAnotherMagnitude", "2 kg", kLength, kDimension, 1, "the formula gives a mass, not a length"},
        RefusalCase{"LengthForAReal", "Length", kReal, kDimension, 1, "the formula gives a length, not a number"},
        RefusalCase{"ComparisonOfTwoDimensions", "Length < 2 kg", kBoolean, kDimension, 10,
                    "a length compared with a mass: < compares quantities of one dimension"},
        RefusalCase{"SineOfALength", "sin(Length)", kReal, kDimension, 5,
                    "sin takes a plain number, not a length: divide it by a unit first"},
        RefusalCase{"FloorOfASum", "floor(Length / Pitch + Width)", kInteger, kDimension, 24,
                    "a number plus a length"},
        RefusalCase{"SquareRootOfOddExponents", "sqrt(Volume)", kLength, kDimension, 6,
                    "the square root of a volume (m^3) needs even exponents"},
        RefusalCase{"FractionalPowerOfALength", "Length^0.5", kLength, kDimension, 8,
                    "a length to the power 0.5: a quantity with units takes whole exponents"},
        RefusalCase{"ExponentWithADimension", "2^Length", kReal, kDimension, 3,
                    "the exponent of ^ is a plain number, not a length"},
        RefusalCase{"HugeExponentOfALength", "Length^100", kLength, kDimension, 8, "too large"},
        RefusalCase{"MinimumOfTwoDimensions", "min(Length, Width, Mass)", kLength, kDimension, 20,
                    "the arguments of min need one dimension: a length and a mass"},
        RefusalCase{"Atan2OfTwoDimensions", "atan2(Length, Mass)", Magnitude("Angle"), kDimension, 15,
                    "the arguments of atan2 need one dimension"},
        RefusalCase{"BranchesOfTwoDimensions", "if(Painted, Length, Mass)", kLength, kDimension, 21,
                    "the two values of if have one dimension, not a length and a mass"}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the kind of value is wrong rather than its dimension. "2^Count" is refused although Count
// is a plain integer, because an exponent may not read a parameter. "Length / Pitch" has no
// dimension left but may not be whole, so it cannot serve as an integer without floor.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FormulaRefusalTest,
    ::testing::Values(
        RefusalCase{"StringPlusNumber", "Label + 1", kString, kKind, 9,
                    "a string plus an integer: + adds numbers or joins strings"},
        RefusalCase{"NumberMinusString", "Length - Label", kLength, kKind, 10, "- takes numbers"},
        RefusalCase{"AndOfANumber", "Painted and 1", kBoolean, kKind, 13, "and takes Booleans, not an integer"},
        RefusalCase{"NotOfALength", "not Length", kBoolean, kKind, 5, "not takes a Boolean, not a length"},
        RefusalCase{"ConditionNotBoolean", "if(Count, 1, 2)", kInteger, kKind, 4,
                    "the condition of if is a Boolean, not an integer"},
        RefusalCase{"BranchesOfTwoKinds", "if(Painted, 1, \"a\")", kReal, kKind, 16,
                    "the two values of if are of one kind, not an integer and a string"},
        RefusalCase{"IntegerFromAQuotient", "Length / Pitch", kInteger, kKind, 1,
                    "the formula gives a number that may not be whole, not an integer: make it whole with floor"},
        RefusalCase{"StringForALength", "Label", kLength, kKind, 1, "the formula gives a string, not a length"},
        RefusalCase{"BooleanForAReal", "Length > 2 mm", kReal, kKind, 1, "the formula gives a Boolean, not a number"},
        RefusalCase{"OrderOfStrings", "Label < \"b\"", kBoolean, kKind, 9, "< orders numbers, not strings"},
        RefusalCase{"BooleanComparedWithNumber", "Painted == 1", kBoolean, kKind, 12,
                    "a Boolean compared with an integer: == compares values of one kind"},
        RefusalCase{"ExponentReadsAParameter", "2^Count", kReal, kKind, 3, "the exponent of ^ is a constant"},
        RefusalCase{"NegatedString", "-Label", kString, kKind, 2, "- takes a number, not a string"},
        RefusalCase{"FunctionOfAString", "sqrt(Label)", kReal, kKind, 6, "sqrt takes a number, not a string"}),
    [](const auto& info) { return std::string(info.param.name); });

// Compares the message as a whole, so a change to its punctuation or to the order of its parts
// fails here even when the substring checks of the tables still pass.
TEST(FormulaMessage, NamesTheParameterTheFormulaTheColumnAndTheFault) {
  const CompileResult result = CompileFor("Density * Length", kMass);
  ASSERT_FALSE(result.formula);
  EXPECT_EQ(result.error.Message("Bracket/Mass", "Density * Length"),
            "Bracket/Mass: formula \"Density * Length\": column 11: a density times a length is kg m^-2, not a mass");
  // A formula refused for its dimensions still says what it reads; one with an unknown name does not.
  ASSERT_EQ(result.references.size(), 2u);
  // Density comes first although ProductNames adds Length earlier, so the references are not
  // sorted by key.
  EXPECT_EQ(result.references[0].name, "Density");
  EXPECT_EQ(result.references[1].name, "Length");
  // Length does resolve here, but one unknown name is enough to leave the list empty.
  EXPECT_TRUE(CompileFor("Length + Nope", kLength).references.empty());
  // Each member of the cycle is given once; DescribeCycle itself adds the closing step back to the
  // first. With a single member, that step is the entire cycle.
  const std::vector<std::string> cycle{"Bracket/Mass", "Bracket/Volume", "Bracket/Arm/Width"};
  EXPECT_EQ(qor::formula::DescribeCycle(cycle),
            "a cycle: Bracket/Mass uses Bracket/Volume, which uses Bracket/Arm/Width, which uses Bracket/Mass");
  const std::vector<std::string> itself{"Bracket/Mass"};
  EXPECT_EQ(qor::formula::DescribeCycle(itself), "a cycle: Bracket/Mass uses Bracket/Mass");
}

// Columns count characters, not bytes: a name with accents before the fault moves it by one each.
TEST(FormulaMessage, ColumnsCountCharacters) {
  // Nine letters, a space, '+' and a space put the opening backtick at column 13. Counted in UTF-8
  // bytes it would be 14, because É takes two.
  const CompileResult result = CompileFor("Épaisseur + `Bracket/Ñope`", kLength);
  ASSERT_FALSE(result.formula);
  EXPECT_EQ(result.error.key, qor::formula::kUnknown);
  EXPECT_EQ(result.error.column, 13);
}

} // namespace
