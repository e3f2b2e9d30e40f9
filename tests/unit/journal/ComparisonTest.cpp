// Tests of how expectations compare: number tolerance, texts, Booleans, none and lists.
#include "Journal/Comparison.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zundrel {
namespace {

// Pins down how a found value is held against the words of an expectation. The free functions come
// first: number tolerance, reading a number and writing it back as text. A table of cases then
// goes through FoundValue::Matches in one parameterized test, and the last test reads the texts
// that CompareValue and CompareTexts put in a Verdict for display. The tests share no state, so
// their order does not matter.
TEST(NumbersMatchTest, RelativeToleranceOfOneBillionth) {
  EXPECT_TRUE(NumbersMatch(0.0125, 0.0125));
  // The allowance scales with the number: at 0.0125 it is about 1.25e-11, so a shift of 1.125e-11
  // matches and one of 1.375e-11 does not.
  EXPECT_TRUE(NumbersMatch(0.0125, 0.0125 * (1 + 0.9e-9)));
  EXPECT_FALSE(NumbersMatch(0.0125, 0.0125 * (1 + 1.1e-9)));
  // At 3e8 the same billionth amounts to 0.3, so 0.2 away matches and 0.4 away does not.
  EXPECT_TRUE(NumbersMatch(-3e8, -3e8 - 0.2));
  EXPECT_FALSE(NumbersMatch(-3e8, -3e8 - 0.4));
  // Relative means that zero matches only zero, however small the other number.
  EXPECT_TRUE(NumbersMatch(0.0, -0.0));
  EXPECT_FALSE(NumbersMatch(0.0, 1e-300));
  EXPECT_FALSE(NumbersMatch(1.0, -1.0));
}

TEST(ParseNumberTest, WholeWordsInCNotationOnly) {
  EXPECT_EQ(ParseNumber("12"), 12.0);
  EXPECT_EQ(ParseNumber("+1.5e-3"), 0.0015);
  EXPECT_EQ(ParseNumber("-.5"), -0.5);
  // The C function strtod would stop early in 12mm and 1,5 and would accept 0x10, inf and nan;
  // here these words give no number. Neither does 1e999, which is too large for a double.
  for (const char* word : {"", "12mm", "1,5", "0x10", "inf", "nan", "+", "1e999", "twelve"})
    EXPECT_FALSE(ParseNumber(word).has_value()) << word;
}

TEST(FormatNumberTest, ShortestTextThatReadsBack) {
  EXPECT_EQ(FormatNumber(0.0125), "0.0125");
  EXPECT_EQ(FormatNumber(2.0), "2");
  // The sum is not the double nearest to 0.3, so the text 0.3 would read back as another number;
  // 17 digits are needed.
  EXPECT_EQ(FormatNumber(0.1 + 0.2), "0.30000000000000004");
}

struct MatchCase {
  const char* name;
  FoundValue found;
  // No word at all differs from one empty word: the empty text matches the latter, while None
  // refuses the former.
  std::vector<std::string> words;
  bool holds;
  // Test listings show the case by its name.
  friend void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }
};

class FoundValueTest : public testing::TestWithParam<MatchCase> {};

TEST_P(FoundValueTest, MatchesTheWords) {
  EXPECT_EQ(GetParam().found.Matches(GetParam().words), GetParam().holds) << GetParam().found.Describe();
}

using Items = std::vector<FoundValue::Item>;

// The kind of the found value decides how the words are read. As a number, 0.0125 takes
// 0.012500000001, which is off by about 8e-11 of its size, while the text 1.0 refuses 1. An empty
// list takes either no word or the word none.
INSTANTIATE_TEST_SUITE_P(
    Values, FoundValueTest,
    testing::Values(
        MatchCase{"NumberWithinTolerance", FoundValue::Number(0.0125), {"0.012500000001"}, true},
        MatchCase{"NumberOutsideTolerance", FoundValue::Number(0.0125), {"0.01251"}, false},
        MatchCase{"NumberIsNotReadWithAUnit", FoundValue::Number(0.0125), {"12.5mm"}, false},
        MatchCase{"NumberTakesOneWord", FoundValue::Number(1), {"1", "1"}, false},
        MatchCase{"NumberIsNotNone", FoundValue::Number(0), {"none"}, false},
        MatchCase{"NoneMatchesNone", FoundValue::None(), {"none"}, true},
        MatchCase{"NoneIsNotZero", FoundValue::None(), {"0"}, false},
        MatchCase{"NoneIsNotNothing", FoundValue::None(), {}, false},
        MatchCase{"UnusedLimitMatchesNone", FoundValue::Number(0).OrNone(), {"none"}, true},
        MatchCase{"UnusedLimitMatchesItsValue", FoundValue::Number(0).OrNone(), {"0"}, true},
        MatchCase{"TextExactly", FoundValue::Text("Length"), {"Length"}, true},
        MatchCase{"TextCaseCounts", FoundValue::Text("Length"), {"length"}, false},
        MatchCase{"EmptyText", FoundValue::Text(""), {""}, true},
        MatchCase{"TextLookingLikeANumberIsComparedAsText", FoundValue::Text("1.0"), {"1"}, false},
        MatchCase{"BooleanTrue", FoundValue::Boolean(true), {"true"}, true},
        MatchCase{"BooleanIsNotOne", FoundValue::Boolean(true), {"1"}, false},
        MatchCase{"BooleanFalseIsNotOff", FoundValue::Boolean(false), {"off"}, false},
        MatchCase{"ListInOrder", FoundValue::List(Items{0.001, 0.002}), {"0.001", "0.002"}, true},
        MatchCase{"ListOrderCounts", FoundValue::List(Items{0.001, 0.002}), {"0.002", "0.001"}, false},
        MatchCase{"ListLengthCounts", FoundValue::List(Items{0.001, 0.002}), {"0.001"}, false},
        MatchCase{"ListOfTexts", FoundValue::List(Items{std::string("a b"), std::string("c")}), {"a b", "c"}, true},
        MatchCase{"EmptyListTakesNoWord", FoundValue::List({}), {}, true},
        MatchCase{"EmptyListTakesNone", FoundValue::List({}), {"none"}, true},
        MatchCase{"ListWithEntriesIsNotNone", FoundValue::List(Items{1.0}), {"none"}, false},
        MatchCase{"ListHoldingTheTextNone", FoundValue::List(Items{std::string("none")}), {"none"}, true}),
    [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

TEST(VerdictTest, ShowsBothSidesAsAJournalWritesThem) {
  const Verdict value = CompareValue({"0.012"}, FoundValue::Number(0.0125));
  EXPECT_FALSE(value.holds);
  EXPECT_EQ(value.expected, "0.012");
  EXPECT_EQ(value.found, "0.0125");

  // Quotes appear just where a word needs them to be read back as one: the text with a space gets
  // them, x does not.
  const Verdict texts = CompareTexts({"Too long", "x"}, {"Too long"});
  EXPECT_FALSE(texts.holds);
  EXPECT_EQ(texts.expected, "\"Too long\" x");
  EXPECT_EQ(texts.found, "\"Too long\"");

  EXPECT_EQ(CompareTexts({}, {}).found, "(nothing)");
  EXPECT_EQ(CompareValue({"none"}, FoundValue::List({})).found, "(nothing)");
  EXPECT_EQ(CompareValue({"1"}, FoundValue::None()).found, "none");
  // An empty text is written as a pair of quotes; otherwise it would vanish from the line.
  EXPECT_EQ(FoundValue::List(Items{true, std::string("")}).Describe(), "true \"\"");
}

} // namespace
} // namespace zundrel
