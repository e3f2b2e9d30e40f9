// Message catalogs: texts per locale (en, fr, keys), missing keys and catalogs, parameters,
// malformed lines, locale changes, and warnings.
#include "FrameworkTestSupport.h"

namespace {

using zundrel_test::FactTexts;

// Looks up texts in the test catalogs under different locales and checks both the text returned
// and the facts recorded on the way. CatalogCase rows drive one parameterized test that asks two
// look-up functions the same question; the fixture tests then cover defaults, parameters, broken
// files, locale switches and warnings. The FrameworkSession base clears the facts and attaches the
// recording view before each test, so counts of facts start from zero.
struct CatalogCase {
  const char* name;
  const char* locale;
  const char* catalog;
  const char* key;
  const char* expected;
  // GoogleTest finds this by argument-dependent lookup and prints the row's name instead of the
  // raw bytes of the struct.
  friend void PrintTo(const CatalogCase& c, std::ostream* out) { *out << c.name; }
};

// Uses WithParamInterface because FrameworkSession already derives from ::testing::Test;
// TestWithParam would bring in a second Test base.
class CatalogTexts : public zundrel_test::FrameworkSession, public ::testing::WithParamInterface<CatalogCase> {};

TEST_P(CatalogTexts, FollowTheLocale) {
  // SetUp registered the address of sessionSettings, so assigning the field is enough to switch
  // the locale.
  sessionSettings.locale = GetParam().locale;
  EXPECT_EQ(QORMsgCatalog::BuildMessage(GetParam().catalog, GetParam().key).Utf8(), GetParam().expected);
  EXPECT_EQ(QORGetNlsString(GetParam().catalog, GetParam().key).Utf8(), GetParam().expected);
  // Holds for the rows with missing keys and catalogs too: an absent text is an empty result, not
  // a recorded failure.
  EXPECT_TRUE(FactTexts(qor::FactKind::CheckFailure).empty());
}

// French does not fall back to English: EnglishOnly is empty under fr. The keys locale answers
// with "catalog/key", but only for keys that English has, so EnglishOnly gives "ZTest/EnglishOnly"
// while FrenchOnly gives nothing.
INSTANTIATE_TEST_SUITE_P(Framework, CatalogTexts,
                         ::testing::Values(CatalogCase{"English", "en", "ZTest", "Greeting", "Hello"},
                                           CatalogCase{"French", "fr", "ZTest", "Greeting", "Bonjour"},
                                           CatalogCase{"Keys", "keys", "ZTest", "Greeting", "ZTest/Greeting"},
                                           CatalogCase{"DottedKeyTrimmed", "en", "ZTest", "Dotted.Title", "A title"},
                                           CatalogCase{"Escapes", "en", "ZTest", "Lines", "first\nsecond \\ end"},
                                           CatalogCase{"EnglishMissingKey", "en", "ZTest", "NoSuchKey", ""},
                                           CatalogCase{"FrenchMissingKey", "fr", "ZTest", "EnglishOnly", ""},
                                           CatalogCase{"KeysMissingKey", "keys", "ZTest", "NoSuchKey", ""},
                                           CatalogCase{"KeysOfFrenchOnlyKey", "keys", "ZTest", "FrenchOnly", ""},
                                           CatalogCase{"KeysOfEnglishOnlyKey", "keys", "ZTest", "EnglishOnly",
                                                       "ZTest/EnglishOnly"},
                                           CatalogCase{"EnglishMissingCatalog", "en", "NoSuchCatalog", "Greeting", ""},
                                           CatalogCase{"FrenchMissingCatalog", "fr", "ZTestBroken", "Good", ""},
                                           CatalogCase{"KeysMissingCatalog", "keys", "NoSuchCatalog", "Greeting", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

class MessageCatalogTest : public zundrel_test::FrameworkSession {};

TEST_F(MessageCatalogTest, AMissingTextGivesTheDefaultAndParametersReplaceTheirMarks) {
  EXPECT_EQ(QORMsgCatalog::BuildMessage("ZTest", "NoSuchKey", nullptr, 0, "fallback").Utf8(), "fallback");
  EXPECT_EQ(QORGetNlsString("ZTest", "NoSuchKey", "fallback").Utf8(), "fallback");
  // Entries 2 to 8 stay "x", so a mark replaced from the wrong position would show in the result.
  std::vector<QORUnicodeString> parameters(10, QORUnicodeString("x"));
  parameters[0] = "one";
  parameters[1] = "two";
  parameters[9] = "ten";
  EXPECT_EQ(QORMsgCatalog::BuildMessage("ZTest", "WithParameters", parameters.data(), 10).Utf8(),
            "one then two then ten");
}

TEST_F(MessageCatalogTest, MalformedLinesAreReportedOnceWithFileAndLineAndTheRestIsKept) {
  sessionSettings.locale = "fr"; // a locale change makes the next English look-up read the files again
  QORGetNlsString("ZTest", "Greeting");
  sessionSettings.locale = "en";
  // Drops whatever the look-ups above recorded, so that the count of three below belongs to
  // ZTestBroken alone.
  qor::ClearFacts();
  EXPECT_EQ(QORGetNlsString("ZTestBroken", "Good").Utf8(), "kept");
  EXPECT_EQ(QORGetNlsString("ZTestBroken", "Last").Utf8(), "also kept");
  const auto reports = FactTexts(qor::FactKind::CheckFailure);
  // Taken after two look-ups, so three reports also show that the second did not repeat them. It
  // is fatal because the loop indexes reports.
  ASSERT_EQ(reports.size(), 3u);
  const std::vector<std::pair<int, std::string>> expected = {
      {4, "expected \"key = text\""}, {5, "key \"Good\" is given twice"}, {6, "expected \"key = text\""}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NE(reports[i].find(expected[i].second), std::string::npos) << reports[i];
    EXPECT_NE(reports[i].find("ZTestBroken.zcat, line " + std::to_string(expected[i].first) + ")"), std::string::npos)
        << reports[i];
  }
}

TEST_F(MessageCatalogTest, ACatalogIsReadAgainWhenTheLocaleChanges) {
  EXPECT_EQ(QORGetNlsString("ZTest", "Greeting").Utf8(), "Hello");
  sessionSettings.locale = "fr";
  EXPECT_EQ(QORGetNlsString("ZTest", "Greeting").Utf8(), "Bonjour");
  sessionSettings.locale = "en";
  EXPECT_EQ(QORGetNlsString("ZTest", "Greeting").Utf8(), "Hello");
}

// A missing catalog passes in silence, whereas a name containing a path gives an empty text and
// also records one CheckFailure.
TEST_F(MessageCatalogTest, ACatalogNamedByPathIsRefused) {
  EXPECT_EQ(QORGetNlsString("../en/ZTest", "Greeting").Utf8(), "");
  ASSERT_EQ(FactTexts(qor::FactKind::CheckFailure).size(), 1u);
  EXPECT_NE(FactTexts(qor::FactKind::CheckFailure)[0].find("never given by path"), std::string::npos);
}

// One call must reach two places: the recorded facts and the view attached in SetUp, which keeps
// only the message and drops the other two arguments.
TEST_F(MessageCatalogTest, AWarningIsRecordedAndShownByTheView) {
  QORShowWarning("Mind the limits", "warning", "Warning");
  EXPECT_EQ(FactTexts(qor::FactKind::Warning), std::vector<std::string>{"Mind the limits"});
  EXPECT_EQ(view.warnings, std::vector<std::string>{"Mind the limits"});
}

} // namespace
