// Number texts and units of the knowledge services at their edges.
//
// Rounding, "-0", exponents, spaces, unknown units and units of another magnitude.
#include "ParameterTestSupport.h"

#include "Knowledge/UnitTable.h"
#include "Parameters/QORParameterServices.h"

#include <bit>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <string>
#include <system_error>
#include <vector>

namespace {

using qor::testing::ModelWith;

// One number, the count of decimals asked for, and the text expected from both the wide and the
// narrow formatter. The name becomes the test's suffix in googletest, so it takes only letters,
// digits and underscores and must be unique in the suite.
struct FormatCase {
  const char* name;
  double value;
  int decimals;
  const char* text;
};

class DoubleToUStringTest : public ::testing::TestWithParam<FormatCase> {};

// Each case runs through both entry points with the same arguments, so the two cannot drift apart
// in rounding or in dropping zeros.
TEST_P(DoubleToUStringTest, RoundsAsPrintfAndDropsTrailingZeros) {
  const FormatCase& c = GetParam();
  EXPECT_EQ(QORCkeNumbersDisplay::DoubleToUString(c.value, c.decimals, 0, false).Utf8(), c.text);
  char* narrow = QORCkeNumbersDisplay::DoubleToString(c.value, c.decimals, 0, false);
  // An ASSERT, because the string comparison and the free that follow make sense only with a
  // buffer in hand.
  ASSERT_NE(narrow, nullptr);
  EXPECT_STREQ(narrow, c.text);
  // The caller owns the narrow text and gives it back with free, not delete[], so the formatter
  // has to allocate it with the malloc family.
  std::free(narrow);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, DoubleToUStringTest,
    ::testing::Values(
        FormatCase{"WholeNumber", 2, 3, "2"}, FormatCase{"HalfWithNineDecimals", 2.5, 9, "2.5"},
        FormatCase{"Third", 1.0 / 3.0, 3, "0.333"}, FormatCase{"TinyNegativeIsZero", -0.0001, 3, "0"},
        FormatCase{"NegativeZero", -0.0, 2, "0"}, FormatCase{"TieOnExactBinaryGoesToEven", 0.125, 2, "0.12"},
        FormatCase{"TieRoundsUpToEven", 0.375, 2, "0.38"}, FormatCase{"NearTieBelowStaysBelow", 2.675, 2, "2.67"},
        FormatCase{"HalfToEvenWithoutDecimals", 2.5, 0, "2"}, FormatCase{"NegativeHalfToEven", -1.5, 0, "-2"},
        FormatCase{"NegativeDecimalsAreZero", 123.456, -1, "123"},
        FormatCase{"LargeNumberWithoutExponent", 1e21, 0, "1000000000000000000000"},
        FormatCase{"SumOfTenthsRounded", 0.1 + 0.2, 9, "0.3"}, FormatCase{"NegativeBelowLastDecimal", -1e-10, 9, "0"},
        FormatCase{"NotANumber", NAN, 3, "nan"}),
    [](const auto& info) { return std::string(info.param.name); });

// A text, whether it counts as a number, and the value expected in MKS. For a refused text the
// expected value is 0, since the output is checked in that case as well.
struct NumericalCase {
  const char* name;
  const char* text;
  bool numerical;
  double mks;
};

class IsNumericalTest : public ::testing::TestWithParam<NumericalCase> {};

TEST_P(IsNumericalTest, ReadsCNumbersWithAnOptionalUnitIntoMKS) {
  const NumericalCase& c = GetParam();
  double value = 12345.0; // must be overwritten in every case
  EXPECT_EQ(QORCkeValueServices::IsNumerical(c.text, value), c.numerical);
  // The output is compared after a refusal too: a refused text has to leave 0, not the 12345 set
  // above. The comparison allows 4 units in the last place, which leaves room for the rounding of
  // a unit factor.
  EXPECT_DOUBLE_EQ(value, c.mks);
}

// The unit has to match a whole symbol of the table. "2 N.mm" is 2 * 0.001 = 0.002, not "N.m" with
// an "m" left over, and "2 km2" is refused although "km" alone is known. "36km/h" gives 36 / 3.6 =
// 10. "1e308km" is a finite number until the factor 1000 takes it past the range of a double, so
// the range has to be checked after the conversion as well.
INSTANTIATE_TEST_SUITE_P(
    Texts, IsNumericalTest,
    ::testing::Values(
        NumericalCase{"Millimetres", "12.5mm", true, 0.0125},
        NumericalCase{"SpacesAround", "  12.5 mm  ", true, 0.0125}, NumericalCase{"WithoutUnitAsIs", "42", true, 42},
        NumericalCase{"Exponent", "1e3", true, 1000}, NumericalCase{"ExponentAndUnit", "1E-3m", true, 0.001},
        NumericalCase{"PlusSignInches", "+2in", true, 0.0508}, NumericalCase{"LeadingPoint", "-.5", true, -0.5},
        NumericalCase{"TrailingPoint", "5.", true, 5}, NumericalCase{"Degrees", "90deg", true, std::numbers::pi / 2},
        NumericalCase{"Minutes", "2 min", true, 120}, NumericalCase{"Pounds", "1lb", true, 0.45359237},
        NumericalCase{"UnitCaseMatters", "12MM", false, 0}, NumericalCase{"UnknownUnit", "12 furlongs", false, 0},
        NumericalCase{"Empty", "", false, 0}, NumericalCase{"OnlySpaces", "   ", false, 0},
        NumericalCase{"ExponentWithoutDigits", "1e", false, 0},
        NumericalCase{"ExponentSignWithoutDigits", "1e+", false, 0}, NumericalCase{"NaNText", "nan", false, 0},
        NumericalCase{"InfinityText", "inf", false, 0}, NumericalCase{"Overflow", "1e400", false, 0},
        NumericalCase{"OverflowThroughUnit", "1e308km", false, 0}, NumericalCase{"Hexadecimal", "0x10", false, 0},
        NumericalCase{"DecimalComma", "1,5", false, 0}, NumericalCase{"UnitTwice", "12mm mm", false, 0},
        NumericalCase{"UnitAlone", "mm", false, 0}, NumericalCase{"TwoPoints", "1.2.3", false, 0},
        NumericalCase{"SpaceAfterSign", "- 1", false, 0}, NumericalCase{"SymbolWithSlash", "2.5kg/m3", true, 2.5},
        NumericalCase{"SymbolWithPoint", "3 N.m", true, 3}, NumericalCase{"SpeedSymbol", "36km/h", true, 10},
        NumericalCase{"LongestSymbolIsWhole", "2 N.mm", true, 0.002},
        NumericalCase{"SymbolWithDigit", "1.5 m2", true, 1.5}, NumericalCase{"Litres", "2l", true, 0.002},
        NumericalCase{"Bars", "2 bar", true, 200000}, NumericalCase{"RevolutionsPerMinute", "60rpm", true, 1},
        NumericalCase{"SlashWithSpaces", "2.5 kg / m3", false, 0}, NumericalCase{"PerUnitMissing", "2 kg/", false, 0},
        NumericalCase{"SquareOfAnotherUnit", "2 km2", false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Plain decimals up to a double's exact digits, and past them, with every place of the point, both
// signs and zeros around: each must read bit for bit as the general C number reader reads it.
TEST(IsNumerical, ReadsPlainDecimalsExactlyAsTheGeneralReader) {
  // Hand-picked texts come first. 9007199254740993 is 2^53 + 1, which no double holds: it lies
  // halfway between two neighbours, so a reader that gathers digits in a double or rounds twice
  // can go wrong there.
  std::vector<std::string> texts{"0",
                                 "-0",
                                 "0.0",
                                 "-0.000",
                                 ".5",
                                 "5.",
                                 "-.5",
                                 "0.1",
                                 "0.3",
                                 "2.675",
                                 "1e3",
                                 "1.5e-3",
                                 "000012.5000",
                                 "9007199254740993",
                                 "0.000000000000001",
                                 "123456789012345",
                                 "1234567890123456",
                                 "99999999999999999",
                                 "0.30000000000000004"};
  // A fixed seed gives the same texts on every run, so a failure can be repeated.
  std::uint64_t seed = 12345;
  // A linear congruential step whose unsigned multiplication wraps modulo 2^64, which is well
  // defined. The digit comes from the high bits because the low bits of such a generator repeat
  // after short periods.
  const auto nextDigit = [&seed] {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    return static_cast<char>('0' + (seed >> 33) % 10);
  };
  // Lengths of 1 to 18 digits cross the 15 digits that a double is sure to keep, so short texts
  // and texts that need careful rounding are both covered.
  for (std::size_t digits = 1; digits <= 18; ++digits) {
    for (std::size_t point = 0; point <= digits; ++point) {
      std::string text;
      for (std::size_t place = 0; place < digits; ++place) {
        // A point position of 0 or of the full length writes no point. With 3 digits the positions
        // 0 to 3 give "ddd", "d.dd", "dd.d" and "ddd".
        if (place == point && point > 0) text += '.';
        text += nextDigit();
      }
      texts.push_back(text);
      texts.push_back("-" + text);
      // The added zero leaves the value alone after a point but makes a whole number ten times
      // larger, up to 19 digits.
      texts.push_back("+" + text + "0");
    }
  }
  for (const std::string& text : texts) {
    // std::from_chars refuses a leading plus sign, so only the reference reading drops it;
    // IsNumerical still gets the full text.
    const std::string_view digits = text.front() == '+' ? std::string_view(text).substr(1) : std::string_view(text);
    double expected = 0.0;
    ASSERT_EQ(std::from_chars(digits.data(), digits.data() + digits.size(), expected).ec, std::errc()) << text;
    double read = 12345.0;
    ASSERT_TRUE(QORCkeValueServices::IsNumerical(text, read)) << text;
    // Comparing bits tells -0.0 from 0.0, which == treats as equal, so "-0" has to keep its sign.
    EXPECT_EQ(std::bit_cast<std::uint64_t>(read), std::bit_cast<std::uint64_t>(expected)) << text;
    ASSERT_TRUE(QORCkeValueServices::IsNumerical(text + "mm", read)) << text;
    // The expected value is a division by 1000, compared exactly. Multiplying by 0.001, which has
    // no exact double, can differ in the last bit, so a reader that converts millimetres that way
    // fails here.
    EXPECT_EQ(read, expected / 1000) << text << "mm";
  }
}

// With a decimal comma in force, strtod would stop at the "1" of "1.5mm" and printf would write
// "1,25". Both directions have to keep the point.
TEST(IsNumerical, DoesNotFollowTheUserLocale) {
  const char* previous = std::setlocale(LC_NUMERIC, nullptr);
  // The name is copied because a later setlocale call may overwrite the storage the pointer refers
  // to.
  std::string saved = previous ? previous : "C";
  // The set-up of scripts/lib.sh generates de_DE.UTF-8: without it this test could not fail.
  ASSERT_TRUE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
      << "no locale with a decimal comma is installed (run the set-up of scripts/lib.sh)";
  // The checks from here on are EXPECTs, so a failure still reaches the line that restores the
  // locale. The locale belongs to the whole process and would otherwise leak into later tests.
  double value = 0.0;
  EXPECT_TRUE(QORCkeValueServices::IsNumerical("1.5mm", value));
  EXPECT_DOUBLE_EQ(value, 0.0015);
  EXPECT_EQ(QORCkeNumbersDisplay::DoubleToUString(1.25, 2).Utf8(), "1.25");
  std::setlocale(LC_NUMERIC, saved.c_str());
}

// A unit already in the text wins over the one asked for, even when it differs: "1in" stays as it
// is when "mm" is asked. Nothing is converted; only the end of the text is looked at.
TEST(AddUnitExtension, AppendsTheSymbolUnlessTheTextAlreadyEndsWithAUnit) {
  EXPECT_EQ(QORCkeValueServices::AddUnitExtension("10", "mm").Utf8(), "10mm");
  EXPECT_EQ(QORCkeValueServices::AddUnitExtension("10", "").Utf8(), "10");
  EXPECT_EQ(QORCkeValueServices::AddUnitExtension("1in", "mm").Utf8(), "1in");
  EXPECT_EQ(QORCkeValueServices::AddUnitExtension("12 mm", "mm").Utf8(), "12 mm");
  EXPECT_EQ(QORCkeValueServices::AddUnitExtension("2min", "s").Utf8(), "2min");
  // An empty text ends with no unit, so the symbol is appended and stands alone.
  EXPECT_EQ(QORCkeValueServices::AddUnitExtension("", "mm").Utf8(), "mm");
  // Symbols with digits, '/' and '.' end a text as words do.
  EXPECT_EQ(QORCkeValueServices::AddUnitExtension("4", "m2").Utf8(), "4m2");
  // The text ends with "m2", which is a unit, so the digit at its end is not taken for a bare
  // number that lacks one.
  EXPECT_EQ(QORCkeValueServices::AddUnitExtension("4m2", "mm2").Utf8(), "4m2");
  EXPECT_EQ(QORCkeValueServices::AddUnitExtension("2 N.m", "N.mm").Utf8(), "2 N.m");
  EXPECT_EQ(QORCkeValueServices::AddUnitExtension("3 kg/m3", "g/cm3").Utf8(), "3 kg/m3");
  EXPECT_EQ(QORCkeValueServices::AddUnitExtension("1bar", "Pa").Utf8(), "1bar");
  EXPECT_EQ(QORCkeValueServices::AddUnitExtension("5l", "m3").Utf8(), "5l");
  // The tail of a longer word is no unit: "Total" does not end with the litre, nor "Crowbar" with the bar.
  EXPECT_EQ(QORCkeValueServices::AddUnitExtension("Total", "m3").Utf8(), "Totalm3");
  EXPECT_EQ(QORCkeValueServices::AddUnitExtension("Crowbar", "Pa").Utf8(), "CrowbarPa");
  // The counterpart of "4m2": digits with no unit before them do get the symbol.
  EXPECT_EQ(QORCkeValueServices::AddUnitExtension("12", "N").Utf8(), "12N");
}

// Every unit of the table with its MKS factor as the model file format writes it: one unit reads
// as its factor and the factor converts back to one.
struct FactorCase {
  const char* magnitude;
  const char* symbol;
  // The MKS value of one unit, such as 0.0254 for an inch.
  double factor;
};

class UnitFactorTest : public ::testing::TestWithParam<FactorCase> {};

// Takes a unit both ways: text to MKS through IsNumerical, then MKS back to the unit through the
// magnitude's own conversion. A factor that differs between the two paths shows up here.
TEST_P(UnitFactorTest, OneUnitIsItsFactorInMKS) {
  const FactorCase& c = GetParam();
  double mks = 0.0;
  ASSERT_TRUE(QORCkeValueServices::IsNumerical(std::string("1") + c.symbol, mks));
  // The tolerance scales with the factor, because factors run from 1e-9 for mm3 to 1e6 for MPa and
  // no single absolute tolerance would suit both.
  EXPECT_NEAR(mks, c.factor, c.factor * 1e-15);
  ASSERT_TRUE(QORCkeValueServices::IsNumerical(std::string("2.5 ") + c.symbol, mks));
  EXPECT_NEAR(mks, 2.5 * c.factor, c.factor * 1e-15);
  double back = 0.0;
  QORICkeMagnitude_var magnitude(QORCkeGlobalFunctions::GetParmDictionary()->FindTypeByName(c.magnitude));
  ASSERT_TRUE(magnitude);
  // Four units' worth of MKS has to come back as 4. The magnitude is passed along because a symbol
  // is looked up among that magnitude's units.
  ASSERT_EQ(QORCkeValueServices::MKSToUnitGivenBySymbol(c.factor * 4, c.symbol, back, magnitude), S_OK);
  EXPECT_NEAR(back, 4.0, 1e-14);
  EXPECT_TRUE(QORCkeValueServices::TypeIsCompliant(magnitude.get(), std::string("7 ") + c.symbol));
}

// Derived units follow from the base ones: in2 is 0.0254 squared, 6.4516e-4, and g/cm3 is 0.001 /
// 1e-6 = 1000. Quotients need a floating-point operand: 1.0 / 60 for rpm would be 0 as an integer
// division.
INSTANTIATE_TEST_SUITE_P(
    Table, UnitFactorTest,
    ::testing::Values(
        FactorCase{"Length", "mm", 0.001}, FactorCase{"Length", "m", 1}, FactorCase{"Length", "cm", 0.01},
        FactorCase{"Length", "km", 1000}, FactorCase{"Length", "in", 0.0254}, FactorCase{"Length", "ft", 0.3048},
        FactorCase{"Angle", "deg", std::numbers::pi / 180}, FactorCase{"Angle", "rad", 1},
        FactorCase{"Angle", "grad", std::numbers::pi / 200}, FactorCase{"Mass", "kg", 1},
        FactorCase{"Mass", "g", 0.001}, FactorCase{"Mass", "t", 1000}, FactorCase{"Mass", "lb", 0.45359237},
        FactorCase{"Time", "s", 1}, FactorCase{"Time", "ms", 0.001}, FactorCase{"Time", "min", 60},
        FactorCase{"Time", "h", 3600}, FactorCase{"Area", "mm2", 1e-6}, FactorCase{"Area", "cm2", 1e-4},
        FactorCase{"Area", "m2", 1}, FactorCase{"Area", "in2", 6.4516e-4}, FactorCase{"Area", "ft2", 0.09290304},
        FactorCase{"Volume", "mm3", 1e-9}, FactorCase{"Volume", "cm3", 1e-6}, FactorCase{"Volume", "l", 1e-3},
        FactorCase{"Volume", "m3", 1}, FactorCase{"Volume", "in3", 1.6387064e-5}, FactorCase{"Density", "kg/m3", 1},
        FactorCase{"Density", "g/cm3", 1000}, FactorCase{"Force", "N", 1}, FactorCase{"Force", "kN", 1000},
        FactorCase{"Force", "lbf", 4.4482216152605}, FactorCase{"Pressure", "MPa", 1e6},
        FactorCase{"Pressure", "Pa", 1}, FactorCase{"Pressure", "kPa", 1000}, FactorCase{"Pressure", "bar", 1e5},
        FactorCase{"Pressure", "psi", 6894.757293168361}, FactorCase{"Torque", "N.m", 1},
        FactorCase{"Torque", "N.mm", 0.001}, FactorCase{"Velocity", "m/s", 1}, FactorCase{"Velocity", "mm/s", 0.001},
        FactorCase{"Velocity", "km/h", 1 / 3.6}, FactorCase{"Frequency", "Hz", 1}, FactorCase{"Frequency", "kHz", 1000},
        FactorCase{"Frequency", "rpm", 1.0 / 60}),
    [](const auto& info) {
      // googletest allows no '/' or '.' in a test name, so they are spelled out: "kg/m3" becomes
      // "Density_kgPerm3" and "N.mm" becomes "Torque_NDotmm". Simply dropping them would make
      // symbols harder to tell apart.
      std::string name = std::string(info.param.magnitude) + "_";
      for (const char* c = info.param.symbol; *c; ++c)
        name += (*c == '/') ? std::string("Per") : (*c == '.') ? std::string("Dot") : std::string(1, *c);
      return name;
    });

// Looks a magnitude up in the parameter dictionary by its type name, for the tests below.
QORICkeMagnitude_var Magnitude(const char* name) {
  return QORICkeMagnitude_var(QORCkeGlobalFunctions::GetParmDictionary()->FindTypeByName(name));
}

TEST(MKSToUnitGivenBySymbol, DividesByTheUnitFactorAndKeepsTheValueForUnknownSymbols) {
  double out = 0.0;
  // 0.0125 m divided by the factor 0.001 gives 12.5 mm.
  EXPECT_EQ(QORCkeValueServices::MKSToUnitGivenBySymbol(0.0125, "mm", out, Magnitude("Length")), S_OK);
  EXPECT_DOUBLE_EQ(out, 12.5);
  EXPECT_EQ(QORCkeValueServices::MKSToUnitGivenBySymbol(0.0508, "in", out, Magnitude("Length")), S_OK);
  EXPECT_DOUBLE_EQ(out, 2.0);
  EXPECT_EQ(QORCkeValueServices::MKSToUnitGivenBySymbol(std::numbers::pi, "deg", out, Magnitude("Angle")), S_OK);
  EXPECT_DOUBLE_EQ(out, 180.0);
  // An empty symbol is the magnitude's default unit.
  EXPECT_EQ(QORCkeValueServices::MKSToUnitGivenBySymbol(0.003, "", out, Magnitude("Length")), S_OK);
  // The default of Length is its first unit, the millimetre, so 0.003 m reads as 3.
  EXPECT_DOUBLE_EQ(out, 3.0);
  // A unit of another magnitude is unknown to this one.
  out = 0.0;
  // Failure is told by the sign of the result, as with any HRESULT, so the check does not tie
  // itself to one error code.
  EXPECT_LT(QORCkeValueServices::MKSToUnitGivenBySymbol(7.0, "deg", out, Magnitude("Length")), 0);
  // The output was set to 0 just before, so 7 proves that the failing call itself wrote the
  // unconverted value.
  EXPECT_EQ(out, 7.0);
  out = 0.0;
  EXPECT_LT(QORCkeValueServices::MKSToUnitGivenBySymbol(7.0, "parsec", out, Magnitude("Length")), 0);
  EXPECT_EQ(out, 7.0);
}

TEST(Magnitudes, ListTheirUnitsInTableOrderFromAListTheyKeep) {
  // The order of the units counts: they are compared by position, and the first one is also
  // expected to be the default unit.
  struct Expected {
    const char* magnitude;
    std::vector<std::pair<std::string, std::string>> units; // symbol, name
  };
  const std::vector<Expected> table{
      {"Length",
       {{"mm", "millimetre"},
        {"m", "metre"},
        {"cm", "centimetre"},
        {"km", "kilometre"},
        {"in", "inch"},
        {"ft", "foot"}}},
      {"Angle", {{"deg", "degree"}, {"rad", "radian"}, {"grad", "gradian"}}},
      {"Mass", {{"kg", "kilogram"}, {"g", "gram"}, {"t", "tonne"}, {"lb", "pound"}}},
      {"Time", {{"s", "second"}, {"ms", "millisecond"}, {"min", "minute"}, {"h", "hour"}}},
      {"Area",
       {{"mm2", "square millimetre"},
        {"cm2", "square centimetre"},
        {"m2", "square metre"},
        {"in2", "square inch"},
        {"ft2", "square foot"}}},
      {"Volume",
       {{"mm3", "cubic millimetre"},
        {"cm3", "cubic centimetre"},
        {"l", "litre"},
        {"m3", "cubic metre"},
        {"in3", "cubic inch"}}},
      {"Density", {{"kg/m3", "kilogram per cubic metre"}, {"g/cm3", "gram per cubic centimetre"}}},
      {"Force", {{"N", "newton"}, {"kN", "kilonewton"}, {"lbf", "pound-force"}}},
      {"Pressure",
       {{"MPa", "megapascal"},
        {"Pa", "pascal"},
        {"kPa", "kilopascal"},
        {"bar", "bar"},
        {"psi", "pound-force per square inch"}}},
      {"Torque", {{"N.m", "newton metre"}, {"N.mm", "newton millimetre"}}},
      {"Velocity", {{"m/s", "metre per second"}, {"mm/s", "millimetre per second"}, {"km/h", "kilometre per hour"}}},
      {"Frequency", {{"Hz", "hertz"}, {"kHz", "kilohertz"}, {"rpm", "revolution per minute"}}},
  };
  for (const Expected& expected : table) {
    // Adds the magnitude's name to each failure in this pass of the loop, since the checks are the
    // same for all magnitudes.
    SCOPED_TRACE(expected.magnitude);
    QORICkeMagnitude_var magnitude = Magnitude(expected.magnitude);
    ASSERT_TRUE(magnitude);
    QORListValQORBaseUnknown_var* units = magnitude->ListUnits();
    ASSERT_NE(units, nullptr);
    // A second call has to return the same pointer, not an equal copy. The list stays with the
    // magnitude, which is why this test never releases it.
    EXPECT_EQ(units, magnitude->ListUnits()) << "the magnitude keeps one list for the session";
    // Stops here when the sizes differ, as the loop uses the list's size to index the expected
    // units.
    ASSERT_EQ(units->Size(), static_cast<int>(expected.units.size()));
    // The list counts from 1 and the vector from 0, hence the i - 1 below.
    for (int i = 1; i <= units->Size(); ++i) {
      QORICkeUnit_var unit((*units)[i]);
      ASSERT_TRUE(unit);
      EXPECT_EQ(unit->GetSymbol().Utf8(), expected.units[static_cast<std::size_t>(i - 1)].first);
      EXPECT_EQ(unit->GetName().Utf8(), expected.units[static_cast<std::size_t>(i - 1)].second);
    }
    EXPECT_EQ(magnitude->GetDefaultUnit()->GetSymbol().Utf8(), expected.units.front().first);
    // Each magnitude has a parameter type named after it, such as "LengthParameter" for "Length".
    QORIType_var parameterType = QORCkeGlobalFunctions::GetParmDictionary()->FindTypeByName(
        (std::string(expected.magnitude) + "Parameter").c_str());
    ASSERT_TRUE(parameterType);
    // The parameter type has to count as its own magnitude and as a "Real" as well, so code that
    // accepts either one accepts it.
    EXPECT_TRUE(QORICkeType_var(parameterType)->IsaKindOfName(expected.magnitude));
    EXPECT_TRUE(QORICkeType_var(parameterType)->IsaKindOfName("Real"));
  }
  // The loop finds each expected magnitude; equal sizes then rule out an extra one. A magnitude
  // added to the product's table has to be added to the table here too.
  EXPECT_EQ(qor::MagnitudeTable().size(), table.size()) << "no magnitude beyond these";
}

class ReadWriteDecimals : public qor::testing::SessionFixture {};

TEST_F(ReadWriteDecimals, AreThreeUnlessTheModelSaysOtherwise) {
  // Asked before the model sets any decimals, this shows the default that the model's value of 5
  // then replaces for the same magnitude.
  EXPECT_EQ(QORCkeNumbersDisplay::GetRWDecimalsNbProperty(Magnitude("Length")), 3);
  // "length" is written in lower case on purpose to show that the key still applies to the
  // magnitude "Length".
  UseModel(ModelWith("", R"({"decimals": {"Angle": 1, "length": 5}})"));
  EXPECT_EQ(QORCkeNumbersDisplay::GetRWDecimalsNbProperty(Magnitude("Length")), 5);
  EXPECT_EQ(QORCkeNumbersDisplay::GetRWDecimalsNbProperty(Magnitude("Angle")), 1);
  // A magnitude the model does not mention keeps 3, even though the model has a "decimals" entry
  // for others.
  EXPECT_EQ(QORCkeNumbersDisplay::GetRWDecimalsNbProperty(Magnitude("Mass")), 3);
  // A null magnitude is allowed and gets the default.
  EXPECT_EQ(QORCkeNumbersDisplay::GetRWDecimalsNbProperty(nullptr), 3);
}

} // namespace
