// Tests of the journal syntax: words, quoting, command shapes and whole-journal checks.
#include "Journal/JournalSyntax.h"

#include "Platform/JournalWords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zundrel {
namespace {

// Covers how journal text becomes commands, from single words up to whole-journal refusals. The
// first tables drive qor::SplitWords with good and bad lines, and a round trip ties it to
// qor::QuoteWord. ParseJournal is then read field by field on a long sample and given malformed
// journals that must yield no commands. The last test maps message icons between words and
// numbers. The cases are plain text and use no session or widgets.
struct SplitCase {
  const char* name;
  const char* line;
  std::vector<std::string> words;
  // Test listings show the case by its name.
  friend void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.name; }
};

class SplitWordsTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitWordsTest, GivesTheWords) {
  const qor::SplitLine split = qor::SplitWords(GetParam().line);
  // Fatal, so that a refused line shows its error instead of a puzzling difference in words.
  ASSERT_TRUE(split.Ok()) << split.error;
  EXPECT_EQ(split.words, GetParam().words);
}

// Escapes count only within quotes: there a backslash and n become a line break, while the
// backslash in Part1\Length stays as written. A pair of quotes with nothing between them still
// gives a word, the empty one.
INSTANTIATE_TEST_SUITE_P(
    Lines, SplitWordsTest,
    testing::Values(SplitCase{"RunsOfSpacesAndTabs", "  select \t a   b ", {"select", "a", "b"}},
                    SplitCase{"QuotedWordKeepsSpaces", R"(type Ed "12.5 mm")", {"type", "Ed", "12.5 mm"}},
                    SplitCase{"EscapedQuoteAndBackslash", R"(type Ed "a\"b\\c")", {"type", "Ed", R"(a"b\c)"}},
                    SplitCase{"ControlCharacterEscapes",
                              R"(expect warnings "one\ntwo\tthree")",
                              {"expect", "warnings", "one\ntwo\tthree"}},
                    SplitCase{"EmptyQuotedWord", R"(type Ed "")", {"type", "Ed", ""}},
                    SplitCase{"BackslashInPlainWordIsLiteral", R"(select Part1\Length)", {"select", R"(Part1\Length)"}},
                    SplitCase{"QuotedWordsSideBySide", R"("a" "b")", {"a", "b"}},
                    SplitCase{"Utf8Kept", "type Ed \"Länge ≥ 2\"", {"type", "Ed", "Länge ≥ 2"}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

struct BadSplitCase {
  const char* name;
  const char* line;
  // A fragment of the error, searched for anywhere in it, so the wording around it may change.
  const char* because;
  // Test listings show the case by its name.
  friend void PrintTo(const BadSplitCase& c, std::ostream* out) { *out << c.name; }
};

class BadQuotingTest : public testing::TestWithParam<BadSplitCase> {};

TEST_P(BadQuotingTest, IsRefusedWithTheReason) {
  const qor::SplitLine split = qor::SplitWords(GetParam().line);
  EXPECT_FALSE(split.Ok());
  // The words read before the fault are dropped as well, so a caller never sees half a line.
  EXPECT_TRUE(split.words.empty());
  EXPECT_NE(split.error.find("bad quoting"), std::string::npos) << split.error;
  EXPECT_NE(split.error.find(GetParam().because), std::string::npos) << split.error;
}

// The last two cases differ in where the text ends: a\qb has a character after the backslash that
// is no known escape, while in the other the line ends right after it, before a closing quote
// could come.
INSTANTIATE_TEST_SUITE_P(Lines, BadQuotingTest,
                         testing::Values(BadSplitCase{"Unclosed", R"(type Ed "abc)", "not closed"},
                                         BadSplitCase{"QuoteInsidePlainWord", R"(type Ed 5")", "inside a word"},
                                         BadSplitCase{"TextAfterClosingQuote", R"(type Ed "a"b)",
                                                      "followed by a space"},
                                         BadSplitCase{"UnknownEscape", R"(type Ed "a\qb")", "unknown escape \\q"},
                                         BadSplitCase{"BackslashAtTheEnd", R"(type Ed "a\)", "backslash at the end"}),
                         [](const testing::TestParamInfo<BadSplitCase>& info) { return std::string(info.param.name); });

// Facts, recorded journals and transcripts write words by the one rule that journals are split by.
TEST(QuoteWordTest, ReadsBackAsTheSameWord) {
  // The words include those that break naive quoting: the empty word, embedded quotes, backslashes
  // and control characters such as bell and delete. Each has to come back as exactly one word.
  for (const std::string word : {"plain", "", "two words", R"(say "hi")", R"(back\slash)", R"(\ and ")", "two\nlines",
                                 "tab\there", "bell\x07", "delete\x7f", "carriage\rreturn"}) {
    const qor::SplitLine split = qor::SplitWords(qor::QuoteWord(word));
    ASSERT_TRUE(split.Ok()) << qor::QuoteWord(word) << ": " << split.error;
    ASSERT_EQ(split.words.size(), 1u) << qor::QuoteWord(word);
    EXPECT_EQ(split.words[0], word);
  }
  // A word that needs no quotes gets none, which keeps paths readable in what is written.
  EXPECT_EQ(qor::QuoteWord("Bracket/Length"), "Bracket/Length");
}

TEST(ParseJournalTest, ReadsEveryKindOfCommand) {
  const ParsedJournal journal = ParseJournal(R"(# a tour
locale fr
set parameterReorder on

model bracket.zmodel.json
select Bracket/Length "Bracket/Arm 1/Width"
edit
type PlmParamValueEditor "12.5 mm"
choose DisplayUnitCombo 1
reorder auto Title "by name"
reorder order Width Length
reorder validate
expect PlmParamValueEditor disabled
expect AuthValuesCombo lines "1 mm" "2 mm"
expect AuthValuesCombo selected none
expect messages warning "Publish" "Already published" 4 "Error" "Failed"
expect reorderable none
expect reorderable Bracket 2
expect children Bracket
expect param Bracket/Length authorized
expect param Bracket/Length value 0.0125
expect command running
expect checks "style not applied: no handler \"OnX\""
)",
                                             "tour.zjl");
  ASSERT_TRUE(journal.Ok()) << journal.error;
  // The comment and the blank line yield no command, so the 23 lines give 21. The check is fatal
  // because the positions used below would otherwise lie outside the list.
  ASSERT_EQ(journal.commands.size(), 21u);
  EXPECT_EQ(journal.commands[20].expectation.kind, ExpectKind::Checks);
  // The quotes escaped in the journal arrive here as plain characters, with the whole sentence as
  // one value.
  EXPECT_EQ(journal.commands[20].expectation.values, std::vector<std::string>{"style not applied: no handler \"OnX\""});

  const JournalCommand& select = journal.commands[3];
  EXPECT_EQ(select.line, 6);
  EXPECT_EQ(select.verb, Verb::Select);
  EXPECT_EQ(select.arguments, (std::vector<std::string>{"Bracket/Length", "Bracket/Arm 1/Width"}));
  // The text keeps the quotes as they were written, while the arguments above hold the words
  // without them.
  EXPECT_EQ(select.text, R"(select Bracket/Length "Bracket/Arm 1/Width")");

  // The word after reorder is folded into the verb, so the arguments start with what follows it;
  // validate is left with none.
  EXPECT_EQ(journal.commands[7].verb, Verb::ReorderAuto);
  EXPECT_EQ(journal.commands[7].arguments, (std::vector<std::string>{"Title", "by name"}));
  EXPECT_EQ(journal.commands[8].verb, Verb::ReorderOrder);
  EXPECT_EQ(journal.commands[9].verb, Verb::ReorderValidate);
  EXPECT_TRUE(journal.commands[9].arguments.empty());

  const Expectation& state = journal.commands[10].expectation;
  EXPECT_EQ(state.kind, ExpectKind::ControlState);
  EXPECT_EQ(state.subject, "PlmParamValueEditor");
  EXPECT_EQ(state.field, "disabled");
  EXPECT_EQ(journal.commands[11].expectation.values, (std::vector<std::string>{"1 mm", "2 mm"}));
  EXPECT_EQ(journal.commands[12].expectation.kind, ExpectKind::ControlSelected);
  // Two messages of three words each: an icon, a title and a text. The icon may be a word or a
  // number, as warning and 4 show.
  EXPECT_EQ(journal.commands[13].expectation.values.size(), 6u);

  const Expectation& none = journal.commands[14].expectation;
  EXPECT_EQ(none.kind, ExpectKind::Reorderable);
  // The word none is turned into an empty subject, which keeps it apart from an item such as
  // Bracket.
  EXPECT_TRUE(none.subject.empty());
  EXPECT_EQ(journal.commands[15].expectation.subject, "Bracket");
  // The number is checked while parsing but stored as text.
  EXPECT_EQ(journal.commands[15].expectation.values, std::vector<std::string>{"2"});
  // Naming no children is valid and gives an empty list of values; the same goes for the field
  // authorized below.
  EXPECT_TRUE(journal.commands[16].expectation.values.empty());

  const Expectation& emptyList = journal.commands[17].expectation;
  EXPECT_EQ(emptyList.field, "authorized");
  EXPECT_TRUE(emptyList.values.empty());
  const Expectation& value = journal.commands[18].expectation;
  EXPECT_EQ(value.kind, ExpectKind::Param);
  EXPECT_EQ(value.subject, "Bracket/Length");
  EXPECT_EQ(value.field, "value");
  EXPECT_EQ(value.values, std::vector<std::string>{"0.0125"});
}

TEST(ParseJournalTest, CrLfAndByteOrderMarkAreIgnored) {
  const ParsedJournal journal = ParseJournal("\xEF\xBB\xBFmodel m.json\r\n\r\n  # note\r\nedit\r\n", "j.zjl");
  ASSERT_TRUE(journal.Ok()) << journal.error;
  ASSERT_EQ(journal.commands.size(), 2u);
  EXPECT_EQ(journal.commands[0].arguments, std::vector<std::string>{"m.json"});
  EXPECT_EQ(journal.commands[1].line, 4);
  EXPECT_EQ(journal.commands[1].text, "edit");
}

struct MalformedCase {
  const char* name;
  const char* text;
  const char* message; // the whole message begins with "j.zjl:LINE: "
  // Test listings show the case by its name.
  friend void PrintTo(const MalformedCase& c, std::ostream* out) { *out << c.name; }
};

class MalformedJournalTest : public testing::TestWithParam<MalformedCase> {};

TEST_P(MalformedJournalTest, NamesTheLineAndRunsNothing) {
  const ParsedJournal journal = ParseJournal(GetParam().text, "j.zjl");
  EXPECT_FALSE(journal.Ok());
  // Good lines ahead of the bad one are discarded too, so a journal with a mistake near its end
  // does not run partway.
  EXPECT_TRUE(journal.commands.empty());
  // Searching backwards from position 0 can match only at the start, so this tests for a prefix;
  // usage hints may follow it.
  EXPECT_EQ(journal.error.rfind(GetParam().message, 0), 0u) << journal.error;
}

INSTANTIATE_TEST_SUITE_P(
    Journals, MalformedJournalTest,
    testing::Values(
        MalformedCase{"UnknownCommand", "model m.json\n\nfrobnicate x\n", "j.zjl:3: unknown command 'frobnicate'"},
        MalformedCase{"BadQuotingAfterGoodLines", "model m.json\nedit\ntype Ed \"12\n", "j.zjl:3: bad quoting"},
        MalformedCase{"CommandBeforeAnyModel", "locale fr\nselect Bracket/Length\n", "j.zjl:2: 'select' needs a model"},
        MalformedCase{"ExpectationBeforeAnyModel", "expect warnings\n", "j.zjl:1: 'expect' needs a model"},
        MalformedCase{"WordAfterEdit", "model m.json\nedit now\n", "j.zjl:2: wrong arguments; write: edit"},
        MalformedCase{"SelectWithoutPath", "model m.json\nselect\n", "j.zjl:2: wrong arguments"},
        MalformedCase{"TypeWithoutText", "model m.json\ntype Ed\n", "j.zjl:2: wrong arguments; write: type"},
        MalformedCase{"UnknownLocale", "locale de\n", "j.zjl:1: unknown locale 'de'"},
        MalformedCase{"UnknownSetting", "set decimals on\n", "j.zjl:1: unknown setting 'decimals'"},
        MalformedCase{"SettingNeitherOnNorOff", "set displayBO yes\n", "j.zjl:1: a setting is on or off"},
        MalformedCase{"NegativeComboLine", "model m.json\nchoose Combo -1\n", "j.zjl:2: a combo line is a number"},
        MalformedCase{"UnknownReorder", "model m.json\nreorder shuffle\n", "j.zjl:2: unknown reorder 'shuffle'"},
        MalformedCase{"ReorderOrderWithoutIds", "model m.json\nreorder order\n", "j.zjl:2: wrong arguments"},
        MalformedCase{"UnknownParamField", "model m.json\nexpect param P colour red\n",
                      "j.zjl:2: unknown parameter field 'colour'"},
        MalformedCase{"ScalarFieldWithTwoWords", "model m.json\nexpect param P value 1 2\n",
                      "j.zjl:2: the field value takes one word"},
        MalformedCase{"MessagesNotInThrees", "model m.json\nexpect messages warning \"T\"\n",
                      "j.zjl:2: wrong arguments"},
        MalformedCase{"UnknownIcon", "model m.json\nexpect messages loud \"T\" \"X\"\n", "j.zjl:2: unknown icon"},
        MalformedCase{"CommandNeitherRunningNorNone", "model m.json\nexpect command done\n",
                      "j.zjl:2: wrong arguments"},
        MalformedCase{"ReorderableTypeNotANumber", "model m.json\nexpect reorderable Bracket owner\n",
                      "j.zjl:2: wrong arguments"},
        MalformedCase{"UnknownControlAspect", "model m.json\nexpect Ed shiny\n", "j.zjl:2: unknown expectation"},
        MalformedCase{"StateWithExtraWord", "model m.json\nexpect Ed enabled now\n", "j.zjl:2: wrong arguments"},
        MalformedCase{"FormulaWithoutText", "model m.json\nformula Bracket/Mass\n",
                      "j.zjl:2: wrong arguments; write: formula PATH \"TEXT\"|none"},
        MalformedCase{"RecomputeWithAPath", "model m.json\nrecompute Bracket/Mass\n",
                      "j.zjl:2: wrong arguments; write: recompute"}),
    [](const testing::TestParamInfo<MalformedCase>& info) { return std::string(info.param.name); });

TEST(IconWordsTest, NamesAndNumbersAreTheSameIcons) {
  EXPECT_EQ(IconFromWord("warning"), 3);
  EXPECT_EQ(IconFromWord("4"), 4);
  // Reading is strict and -1 means no icon: 5 is refused as a word, and so is a capital letter in
  // Warning.
  EXPECT_EQ(IconFromWord("5"), -1);
  EXPECT_EQ(IconFromWord("Warning"), -1);
  EXPECT_EQ(IconWord(IconFromWord("3")), "warning");
  // Writing is lenient: a number without a name is given as its digits, although a word that is an
  // unknown number is refused when read.
  EXPECT_EQ(IconWord(7), "7");
}

} // namespace
} // namespace zundrel
