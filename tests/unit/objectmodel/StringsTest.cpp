// User texts at their edges: positions over multi-byte and malformed UTF-8, search, replace, strip, case.
#include "Framework/QORStrings.h"

#include <gtest/gtest.h>

namespace {

// Checks QORUnicodeString through tables of cases, with one parameterized suite each for length,
// search, replacement and lowering, and plain tests for the rest. Lengths and positions are
// expected in characters, not bytes, and malformed UTF-8 is spelled out as byte escapes. The
// PrintTo functions let a failure show the case's name, and CaseName turns that name into the
// std::string from which GoogleTest builds the test's own name.
std::string CaseName(const char* name) {
  return name;
}

struct LengthCase {
  const char* name;
  const char* text;
  int length;
};

void PrintTo(const LengthCase& given, std::ostream* out) {
  *out << given.name;
}

class StringLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(StringLength, CountsCharacters) {
  EXPECT_EQ(QORUnicodeString(GetParam().text).GetLengthInChar(), GetParam().length);
}

// A byte that belongs to no valid sequence counts as one character: \xC0\xAF gives 2 and the
// surrogate form \xED\xA0\x80 gives 3, while the valid four bytes \xF0\x9F\x98\x80 give 1. The
// literal is split before "b" because a hex escape takes in the hex digits that follow it, so
// \x80b would be read as one escape.
INSTANTIATE_TEST_SUITE_P(Texts, StringLength,
                         ::testing::Values(LengthCase{"Empty", "", 0}, LengthCase{"Ascii", "abc", 3},
                                           LengthCase{"Accented", "\xC3\xA9t\xC3\xA9", 3},
                                           LengthCase{"FourByteCharacter",
                                                      "a\xF0\x9F\x98\x80"
                                                      "b",
                                                      3},
                                           LengthCase{"StrayBytes", "a\xFF\xFE", 3},
                                           LengthCase{"TruncatedSequence", "a\xC3", 2},
                                           LengthCase{"OverlongForm", "\xC0\xAF", 2},
                                           LengthCase{"Surrogate", "\xED\xA0\x80", 3}),
                         [](const auto& info) { return CaseName(info.param.name); });

struct SearchCase {
  const char* name;
  const char* text;
  const char* sub;
  // Zero-based character position; a negative one counts as 0, and mode 2 ignores it.
  int start;
  // 0 asks for the first match at or after start, 2 for the last match in the text.
  int mode;
  int expected;
};

void PrintTo(const SearchCase& given, std::ostream* out) {
  *out << given.name;
}

class StringSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(StringSearch, AnswersTheCharacterPosition) {
  const SearchCase& search = GetParam();
  EXPECT_EQ(QORUnicodeString(search.text).SearchSubString(search.sub, search.start, search.mode), search.expected);
}

// A match must begin on a character: the byte \xA9 occurs inside \xC3\xA9, yet the answer is -1.
// In \xC3\xA9\xC3\xA9x the x is at byte 4 but at position 2. An empty sub matches at start itself
// in mode 0 and at the text's length, 3 for "abc", in mode 2.
INSTANTIATE_TEST_SUITE_P(Modes, StringSearch,
                         ::testing::Values(SearchCase{"FirstFromTheStart", "a.b.c", ".", 0, 0, 1},
                                           SearchCase{"FirstExactlyAtStart", "a.b.c", ".", 1, 0, 1},
                                           SearchCase{"FirstAfterStart", "a.b.c", ".", 2, 0, 3},
                                           SearchCase{"NoneAfterStart", "a.b.c", ".", 4, 0, -1},
                                           SearchCase{"StartPastTheEnd", "abc", "c", 9, 0, -1},
                                           SearchCase{"NegativeStartFromZero", "abc", "a", -3, 0, 0},
                                           SearchCase{"LastOccurrence", "a.b.c", ".", 0, 2, 3},
                                           SearchCase{"LastIgnoresStart", "a.b.c", ".", 4, 2, 3},
                                           SearchCase{"Absent", "abc", "x", 0, 0, -1},
                                           SearchCase{"AbsentLast", "abc", "x", 0, 2, -1},
                                           SearchCase{"PositionInCharacters", "\xC3\xA9\xC3\xA9x", "x", 0, 0, 2},
                                           SearchCase{"LastInCharacters", "x\xC3\xA9x\xC3\xA9", "x", 0, 2, 2},
                                           SearchCase{"NoMatchInsideACharacter", "\xC3\xA9", "\xA9", 0, 0, -1},
                                           SearchCase{"EmptyAtStart", "abc", "", 1, 0, 1},
                                           SearchCase{"EmptyLastAtTheEnd", "abc", "", 0, 2, 3}),
                         [](const auto& info) { return CaseName(info.param.name); });

struct ReplaceCase {
  const char* name;
  const char* text;
  const char* from;
  const char* to;
  // Number of replacements made, or -1, not 0, when there is none; an empty pattern also gives -1.
  int count;
  const char* result;
};

void PrintTo(const ReplaceCase& given, std::ostream* out) {
  *out << given.name;
}

class StringReplace : public ::testing::TestWithParam<ReplaceCase> {};

TEST_P(StringReplace, ReplacesEveryOccurrenceOrAnswersMinusOne) {
  const ReplaceCase& replace = GetParam();
  QORUnicodeString text(replace.text);
  // The replacement happens in place, so the content is checked on the same object afterwards.
  EXPECT_EQ(text.ReplaceSubString(replace.from, replace.to), replace.count);
  EXPECT_EQ(text.Utf8(), replace.result);
}

// The search goes on behind the inserted text: replacing "a" by "aa" in "aa" makes 2 replacements
// and ends with "aaaa". Matches do not overlap: in "aaa" the pattern "aa" takes the first two
// characters, and the single "a" left over gives "ba".
INSTANTIATE_TEST_SUITE_P(Texts, StringReplace,
                         ::testing::Values(ReplaceCase{"Absent", "abc", "x", "y", -1, "abc"},
                                           ReplaceCase{"EmptyPattern", "abc", "", "y", -1, "abc"},
                                           ReplaceCase{"Every", "a-b-c", "-", "+", 2, "a+b+c"},
                                           ReplaceCase{"ByNothing", "a-b-c", "-", "", 2, "abc"},
                                           ReplaceCase{"NotOverlapping", "aaa", "aa", "b", 1, "ba"},
                                           ReplaceCase{"GrowingDoesNotLoop", "aa", "a", "aa", 2, "aaaa"},
                                           ReplaceCase{"MultiByte", "\xC3\xA9t\xC3\xA9", "\xC3\xA9", "e", 2, "ete"},
                                           ReplaceCase{"WholeText", "abc", "abc", "", 1, ""}),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST(String, StripModesRemoveSpacesTabsAndNewlines) {
  QORUnicodeString text(" \t a b \n\r");
  // Mode 0 strips the front, 1 the end and 2 both, which is also the result without an argument.
  // Strip answers a new text and leaves this one alone, so each call here starts from the same
  // unstripped text.
  EXPECT_EQ(text.Strip(0).Utf8(), "a b \n\r");
  EXPECT_EQ(text.Strip(1).Utf8(), " \t a b");
  EXPECT_EQ(text.Strip(2).Utf8(), "a b");
  EXPECT_EQ(text.Strip().Utf8(), "a b");
  EXPECT_EQ(QORUnicodeString(" \n\t ").Strip(2).Utf8(), "");
  // \xC2\xA0 is the no-break space, which is white space in Unicode but lies outside ASCII.
  EXPECT_EQ(QORUnicodeString("\xC2\xA0x").Strip(2).Utf8(), "\xC2\xA0x") << "only ASCII white space is stripped";
}

struct LowerCase {
  const char* name;
  const char* text;
  const char* lowered;
  friend void PrintTo(const LowerCase& given, std::ostream* out) { *out << given.name; }
};

class StringToLower : public ::testing::TestWithParam<LowerCase> {};

TEST_P(StringToLower, LowersEveryScriptAndKeepsStrayBytes) {
  QORUnicodeString text(GetParam().text);
  text.ToLower();
  EXPECT_EQ(text.Utf8(), GetParam().lowered);
}

// Lowering may change the length: İ becomes i followed by the combining dot \xCC\x87. Capital
// sigma becomes ς at the end of a word and σ elsewhere, and ẞ becomes ß, not ss. Bytes that form
// no character stay as they are, while the ASCII letters next to them are still lowered.
INSTANTIATE_TEST_SUITE_P(Texts, StringToLower,
                         ::testing::Values(LowerCase{"AsciiAndLatin1", "ÀÉÎÕÜÞ×ABCxyz", "àéîõüþ×abcxyz"},
                                           LowerCase{"CyrillicAndGreek", "ЖУК Яблоко ΑΒΓ", "жук яблоко αβγ"},
                                           LowerCase{"GreekFinalSigma", "ΟΔΟΣ ΣΟΦΟΣ", "οδος σοφος"},
                                           LowerCase{"LigatureAndDiaeresis", "ŒUVRE Ÿ Ā", "œuvre ÿ ā"},
                                           LowerCase{"OneCapitalBecomesTwoCharacters", "İ", "i\xCC\x87"},
                                           LowerCase{"NoFolding", "Straße ẞ", "straße ß"},
                                           LowerCase{"StrayBytesStay",
                                                     "A\x80"
                                                     "B\xC3",
                                                     "a\x80"
                                                     "b\xC3"},
                                           LowerCase{"SurrogateStays", "\xED\xA0\x80X", "\xED\xA0\x80x"}),
                         [](const auto& info) { return CaseName(info.param.name); });

TEST(String, SubStringClipsToTheTextInCharacters) {
  QORUnicodeString text("\xC3\xA9t\xC3\xA9"); // été
  // The arguments are a zero-based start and a number of characters, so the two-byte é counts
  // once.
  EXPECT_EQ(text.SubString(1, 2).Utf8(), "t\xC3\xA9");
  EXPECT_EQ(text.SubString(2, 10).Utf8(), "\xC3\xA9");
  // The start is moved up to 0 but the count stays 2, so two characters come back, not one.
  EXPECT_EQ(text.SubString(-1, 2).Utf8(), "\xC3\xA9t");
  EXPECT_EQ(text.SubString(5, 1).Utf8(), "");
  // A negative count gives an empty text; it does not mean "up to the end".
  EXPECT_EQ(text.SubString(0, -1).Utf8(), "");
}

TEST(String, CompareAnswersTwoForIdenticalTextsOnly) {
  EXPECT_EQ(QORUnicodeString("abc").Compare("abc"), 2);
  // Unlike with strcmp, 0 means that the texts differ, here by case alone; a test for equality has
  // to compare with 2.
  EXPECT_EQ(QORUnicodeString("abc").Compare("ABC"), 0);
  EXPECT_EQ(QORUnicodeString("").Compare(QORUnicodeString()), 2);
  // The cast selects the const char* constructor, for which null gives an empty text.
  EXPECT_EQ(QORUnicodeString(static_cast<const char*>(nullptr)).Utf8(), "");
}

} // namespace
