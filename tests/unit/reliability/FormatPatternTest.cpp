// Format patterns: read as ECMAScript reads them, refused at load when they do not compile or would
// read otherwise, and matched in bounded time, a match that gives up counting as not compliant and
// being written to the diagnostic log.
#include "Parameters/QORKnowledgeTypes.h"
#include "Parameters/QORParameterServices.h"
#include "Platform/Facts.h"
#include "Platform/ProductModel.h"

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>

namespace {

// Each test loads a small model whose only format, Code, carries the pattern under test, then
// checks either the load error or the verdict on a text. Load makes the product current and
// Compliant looks up the type of the format, so a successful Load comes first. The JSON library
// escapes backslashes and quotes in the pattern, so the tables need only C++ escaping.
std::string ModelWithPattern(const std::string& pattern) {
  nlohmann::json model = {{"format", "zundrel-model"},
                          {"version", 1},
                          {"settings", {{"formats", {{"Code", {{"default", ""}, {"pattern", pattern}}}}}}},
                          {"root", {{"id", "Bracket"}}}};
  return model.dump();
}

/// A product whose format Code has the pattern, current while the test runs.
class PatternFixture : public testing::Test {
protected:
  // Gives the load error, empty when the model was accepted. A further call in the same test
  // replaces the product; after a refusal _product is null, and that null is what SetCurrent
  // receives.
  std::string Load(const std::string& pattern) {
    std::string error;
    _product = qor::Product::LoadFromText(ModelWithPattern(pattern), "test.zmodel.json", error);
    qor::Product::SetCurrent(_product.get());
    return error;
  }
  // Runs before the fixture's members are destroyed, so the current pointer is cleared while the
  // product still exists.
  void TearDown() override { qor::Product::SetCurrent(nullptr); }

  bool Compliant(const std::string& text) {
    QORIType_var type = QORCkeGlobalFunctions::GetParmDictionary()->FindTypeByName("CodeFormattedStringParameter");
    // An ASSERT cannot be used in a function that returns a value. A missing type is therefore
    // reported here and then counts as not compliant below, without following a null pointer.
    EXPECT_TRUE(type);
    return type && QORCkeValueServices::TypeIsCompliant(type.get(), QORUnicodeString(text));
  }

  std::unique_ptr<qor::Product> _product;
};

// One row of the table: the pattern, a text and the verdict expected. The name becomes part of the
// test's name, so it must be unique in the table and made of letters and digits.
struct MatchCase {
  const char* name;
  const char* pattern;
  // A std::string rather than a char pointer, because a text may hold a zero byte.
  std::string text;
  bool compliant;
  // GoogleTest finds this by argument-dependent lookup and shows the name, where it would
  // otherwise dump the bytes of the struct.
  friend void PrintTo(const MatchCase& c, std::ostream* out) { *out << c.name; }
};

class EcmaScriptReadingTest : public PatternFixture, public testing::WithParamInterface<MatchCase> {};

TEST_P(EcmaScriptReadingTest, JudgesTheWholeTextAsEcmaScriptWould) {
  const MatchCase& c = GetParam();
  // Stops the test when the pattern is refused, since a verdict would then say nothing about
  // matching.
  ASSERT_EQ(Load(c.pattern), "");
  EXPECT_EQ(Compliant(c.text), c.compliant);
}

// In "a|ab" the first alternative covers only one of two characters, so the match must go on to
// the second. The bytes C3 A9 are the single code point U+00E9; the literal is split after them
// because "c" is a hex digit and would join the escape. D9 A1 is U+0661, a digit outside ASCII.
// "a\0" needs its length of 2, or the string would end at the zero byte. FF never occurs in UTF-8,
// so even "." refuses it.
INSTANTIATE_TEST_SUITE_P(Patterns, EcmaScriptReadingTest,
                         testing::Values(MatchCase{"WholeText", "PN-[0-9]{3}", "PN-042", true},
                                         MatchCase{"NotAPrefix", "PN-[0-9]{3}", "PN-0421", false},
                                         MatchCase{"NotASuffix", "PN-[0-9]{3}", "xPN-042", false},
                                         MatchCase{"AnyAlternativeThatCoversTheText", "a|ab", "ab", true},
                                         MatchCase{"DollarIsTheEndOnly", "a$", "a\n", false},
                                         MatchCase{"DotTakesNoLineFeed", "a.c", "a\nc", false},
                                         MatchCase{"DotTakesNoCarriageReturn", "a.c", "a\rc", false},
                                         MatchCase{"DotTakesOneCodePoint", "a.c",
                                                   "a\xC3\xA9"
                                                   "c",
                                                   true},
                                         MatchCase{"UnicodeEscape", "\\u00e9", "\xC3\xA9", true},
                                         MatchCase{"HexEscape", "\\x41", "A", true},
                                         MatchCase{"UnsetBackReferenceMatchesEmpty", "(a)?b\\1", "b", true},
                                         MatchCase{"SetBackReference", "(a)b\\1", "aba", true},
                                         MatchCase{"EmptyClassMatchesNothing", "a[]", "a", false},
                                         MatchCase{"NegatedEmptyClassMatchesAnything", "[^]", "\n", true},
                                         MatchCase{"DigitsAreAscii", "\\d", "\xD9\xA1", false},
                                         MatchCase{"BraceWithoutCountIsLiteral", "a{,3}", "a{,3}", true},
                                         MatchCase{"OverflowingBackReferenceIsDigits", "a\\0\\99999999999999999999",
                                                   std::string("a\0", 2) + "99999999999999999999", true},
                                         MatchCase{"LookBehind", "(?<=)a(?!b)", "a", true},
                                         MatchCase{"InvalidUtf8Text", ".", "\xFF", false}),
                         [](const testing::TestParamInfo<MatchCase>& info) { return std::string(info.param.name); });

// One row of the table of patterns that must not load, with the part of the message that differs
// from row to row.
struct RefusedCase {
  const char* name;
  const char* pattern;
  std::string message; // after "test.zmodel.json: /settings/formats/Code/pattern: "
  friend void PrintTo(const RefusedCase& c, std::ostream* out) { *out << c.name; }
};

// `where` brings its own brackets, offset and the piece of pattern at fault. This wording is for
// constructs that ECMAScript reads differently or does not have, as opposed to patterns that do
// not compile.
std::string Otherwise(const std::string& where) {
  return "pattern would not be read as ECMAScript reads it " + where;
}

class RefusedPatternTest : public PatternFixture, public testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPatternTest, RefusesTheModelNamingTheFormatAndTheOffset) {
  const RefusedCase& c = GetParam();
  EXPECT_EQ(Load(c.pattern), std::string("test.zmodel.json: /settings/formats/Code/pattern: ") + c.message);
  // The message alone is not enough: a refused pattern must not leave a usable product behind.
  EXPECT_EQ(_product, nullptr);
}

// Offsets count from 0. For patterns that do not compile they tell where reading stopped: 4 is the
// end of "PN-[", and 7 in the large count is just after its fifth nine. For the others they point
// at the start of the construct: in "a++b" the second plus is at 2, and in "a{2}+" the plus after
// the count is at 4.
INSTANTIATE_TEST_SUITE_P(
    Patterns, RefusedPatternTest,
    testing::Values(
        RefusedCase{"ClassLeftOpen", "PN-[",
                    "pattern is no valid ECMAScript regular expression (offset 4: missing terminating ] for character "
                    "class)"},
        RefusedCase{"BackReferenceToNoGroup", "a\\2",
                    "pattern is no valid ECMAScript regular expression (offset 2: reference to non-existent "
                    "subpattern)"},
        RefusedCase{"CountTooLarge", "a{99999999999999999999}",
                    "pattern is no valid ECMAScript regular expression (offset 7: number too big in {} quantifier)"},
        RefusedCase{"NothingToRepeat", "*a",
                    "pattern is no valid ECMAScript regular expression (offset 0: quantifier does not follow a "
                    "repeatable item)"},
        RefusedCase{"StartOfTextEscape", "\\Aa", Otherwise("(offset 0: \\A)")},
        RefusedCase{"BellEscape", "a\\a", Otherwise("(offset 1: \\a)")},
        RefusedCase{"VerticalSpaceClass", "\\v", Otherwise("(offset 0: \\v)")},
        RefusedCase{"ControlOfADigit", "\\c1", Otherwise("(offset 0: \\c)")},
        RefusedCase{"QuotedSequence", "\\Qa*\\E", Otherwise("(offset 0: \\Q)")},
        RefusedCase{"InlineOption", "(?i)pn", Otherwise("(offset 0: (?i)")},
        RefusedCase{"AtomicGroup", "(?>a+)b", Otherwise("(offset 0: (?>)")},
        RefusedCase{"Verb", "(*ACCEPT)a", Otherwise("(offset 0: (*)")},
        RefusedCase{"PossessiveQuantifier", "a++b", Otherwise("(offset 2: +)")},
        RefusedCase{"PossessiveCount", "a{2}+", Otherwise("(offset 4: +)")},
        RefusedCase{"StackedQuantifiers", "a?*", Otherwise("(offset 2: *)")},
        RefusedCase{"PosixClass", "[[:alpha:]]", Otherwise("(offset 1: [:)")}),
    [](const testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(PatternFixture, ALongPatternIsRefusedByItsLength) {
  EXPECT_EQ(Load(std::string(1001, 'a')),
            "test.zmodel.json: /settings/formats/Code/pattern: pattern is longer than 1000 characters");
  // The limit itself is allowed: 1000 characters load where 1001 were refused.
  EXPECT_EQ(Load(std::string(1000, 'a')), "");
}

// A run of n letters can be split among the rounds of (a+)+ in 2^(n-1) ways, and the "!" makes
// each of them fail. For 31 letters that is 2^30, about a billion, tries.
TEST_F(PatternFixture, ACatastrophicMatchGivesUpAsNotCompliantAndIsLogged) {
  // Without a limit each character added to this text multiplies the time to refuse it.
  ASSERT_EQ(Load("(a+)+$"), "");
  // Taken after the load, so that only facts added by the matches below are looked at.
  const std::size_t from = qor::FactCount();
  for (const std::size_t length : {31u, 1000u}) {
    EXPECT_FALSE(Compliant(std::string(length, 'a') + "!"));
  }
  // The first greedy try takes all 1000 letters and reaches the end, so length alone does not make
  // a match give up. It must add no log line either, or the comparison below fails.
  EXPECT_TRUE(Compliant(std::string(1000, 'a'))) << "a text it matches still matches";
  std::vector<std::string> logged;
  for (const qor::Fact& fact : qor::FactsSince(from)) {
    if (fact.kind == qor::FactKind::Log) logged.push_back(fact.text);
  }
  const std::string tail = " bytes (too much backtracking); the text counts as not compliant";
  // The lengths include the "!": 31 + 1 = 32 and 1000 + 1 = 1001. Comparing whole lists also pins
  // one line for each text given up on, in the order of the matches.
  EXPECT_EQ(logged, (std::vector<std::string>{"format Code: the pattern gave up on a text of 32" + tail,
                                              "format Code: the pattern gave up on a text of 1001" + tail}));
}

} // namespace
