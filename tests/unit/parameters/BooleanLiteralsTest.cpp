// Everything that depends on the Boolean literals of the catalog "LiteralsNLS".
//
// Value texts, TypeIsCompliant and the writers that read Boolean texts, in the session's locale.
#include "ParameterTestSupport.h"

#include "Parameters/QORParameterServices.h"

namespace {

using qor::testing::ModelWith;

// Three starting states: Deburred holds a value, Painted holds none until a test writes one, and
// Finish has only a list of authorized values.
const char* const kFlags = R"(
  {"id": "Deburred", "type": "BooleanParameter", "value": true},
  {"id": "Painted", "type": "BooleanParameter"},
  {"id": "Finish", "type": "BooleanParameter", "authorized": [true, false]})";

// The tests switch locale by changing sessionSettings between calls, on the same model, so a text
// that was fixed at load time or at the first reading would show.
class BooleanLiterals : public qor::testing::SessionFixture {
protected:
  void SetUp() override {
    SessionFixture::SetUp();
    UseModel(ModelWith(kFlags));
  }
  QORIPLMParameter_var Flag(const std::string& id) { return QORIPLMParameter_var(product().Find("Bracket/" + id)); }
  // Reads the value anew on each call, so the text is in the locale current at that moment. A
  // missing value gives an empty text besides the failed expectation.
  std::string ValueText(const std::string& id) {
    QORIValue_var value;
    EXPECT_EQ(Flag(id)->GetValue(value), S_OK);
    return value ? value->ValueAsText().Utf8() : "";
  }
  // The items are strings on purpose, so that the list writer has to turn each text into a
  // Boolean. Position 0 adds at the end: the list test below reads its first text back at position
  // 1.
  static QORIList_var TextList(const std::vector<std::string>& texts) {
    QORIVolatileFactory_var factory = QORCkeGlobalFunctions::GetVolatileFactory();
    QORIList_var list(factory->CreateList("List2"));
    for (const std::string& text : texts)
      list->AddValue(0, QORIValue_var(factory->CreateString("AuthVal", text)));
    return list;
  }
  static bool Compliant(const char* text) {
    return QORPLMParameterPrivateServices::TypeIsCompliant(QORICkeType_var(QORParmDictionary::BooleanType()), text);
  }
};

TEST_F(BooleanLiterals, AValueReadsAsTheLiteralOfTheSessionLocale) {
  EXPECT_EQ(ValueText("Deburred"), "true");
  sessionSettings.locale = "fr";
  EXPECT_EQ(ValueText("Deburred"), "vrai");
  sessionSettings.locale = "keys";
  EXPECT_EQ(ValueText("Deburred"), "LiteralsNLS/true");
}

// The match is exact, so "True" is refused for its capital, and the literals of another locale are
// refused as well.
TEST_F(BooleanLiterals, OnlyTheLiteralsOfTheLocaleAreCompliant) {
  EXPECT_TRUE(Compliant("true"));
  EXPECT_TRUE(Compliant("false"));
  EXPECT_FALSE(Compliant("True"));
  EXPECT_FALSE(Compliant("vrai"));
  EXPECT_FALSE(Compliant(""));
  sessionSettings.locale = "fr";
  EXPECT_TRUE(Compliant("faux"));
  EXPECT_FALSE(Compliant("false"));
}

// The empty text is tried too, because a literal that can't be found must not be taken as equal to
// it.
TEST_F(BooleanLiterals, WithoutTheCatalogNoTextIsALiteral) {
  qor::Settings().resourceDir = std::filesystem::path(ZUNDREL_TEST_DATA_DIR) / "no-resources";
  EXPECT_FALSE(Compliant(""));
  EXPECT_FALSE(Compliant("true"));
}

TEST_F(BooleanLiterals, SetValueFromTextReadsTheLocalesLiterals) {
  sessionSettings.locale = "fr";
  EXPECT_EQ(Flag("Painted")->SetValueFromText("faux"), S_OK);
  EXPECT_EQ(ValueText("Painted"), "faux");
  // A refusal is a negative HRESULT, hence the comparison with 0 instead of one particular code.
  EXPECT_LT(Flag("Painted")->SetValueFromText("true"), 0);
  EXPECT_EQ(ValueText("Painted"), "faux") << "an unreadable text keeps the value";
  sessionSettings.locale = "en";
  EXPECT_EQ(ValueText("Painted"), "false") << "the value is a Boolean, not a text";
}

TEST_F(BooleanLiterals, SetBooleanValueIsRecordedAndAppliesOnlyToBooleans) {
  // Drops the writes recorded so far, so that exactly one is expected after the call.
  ForgetWrites();
  EXPECT_EQ(Flag("Painted")->SetBooleanValue(true), S_OK);
  EXPECT_EQ(ValueText("Painted"), "true");
  std::vector<qor::Fact> writes = Writes();
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].path, "Bracket/Painted");
  EXPECT_EQ(writes[0].operation, "SetBooleanValue");
  EXPECT_EQ(writes[0].arguments, std::vector<std::string>{"true"});

  // The second model replaces the first, so the Bracket/Painted parameter is no longer there to be
  // looked up.
  UseModel(ModelWith(R"({"id": "Length", "type": "LengthParameter", "value": 0.1})"));
  QORIPLMParameter_var length(product().Find("Bracket/Length"));
  EXPECT_LT(length->SetBooleanValue(true), 0);
}

TEST_F(BooleanLiterals, ListsOfBooleansAreReadItemByItemFromLiterals) {
  sessionSettings.locale = "fr";
  EXPECT_EQ(Flag("Finish")->SetAuthorizedValues(TextList({"faux", "vrai"})), S_OK);
  // One text that is no literal fails the whole call, even though "faux" before it is readable.
  EXPECT_LT(Flag("Finish")->SetAuthorizedValues(TextList({"faux", "yes"})), 0);
  // Reading back in another locale shows that the list holds Booleans: what was written as "faux"
  // comes back as "false".
  sessionSettings.locale = "en";
  QORIList_var list;
  ASSERT_EQ(Flag("Finish")->GetAuthorizedValues(list), S_OK);
  ASSERT_EQ(list->Size(), 2);
  QORIValue_var item;
  QORUnicodeString text;
  list->GetItem(1, item);
  item->GetText(text);
  EXPECT_EQ(text.Utf8(), "false");
}

} // namespace
