// The type hierarchy and dictionary, TypeIsCompliant per type, and IsRangeConsistent.
#include "ParameterTestSupport.h"

#include "Knowledge/KnowledgeTypes.h"
#include "Parameters/QORParameterServices.h"

#include <cmath>
#include <limits>

namespace {

using qor::testing::ModelWith;

// PartNumber has a pattern and Note has none, so both sorts of format can be tried.
const char* const kFormats =
    R"({"formats": {"PartNumber": {"default": "PN-000", "pattern": "PN-[0-9]{3}"}, "Note": {"default": "-"}}})";

QORIType_var Find(const char* name) {
  return QORCkeGlobalFunctions::GetParmDictionary()->FindTypeByName(name);
}

/// The name of the magnitude of the type `name`, or "none".
std::string MagnitudeName(const char* name) {
  // A null name becomes a null type. The handle from Find is a temporary that lives until the end
  // of this statement, so the plain pointer taken from it is good for the call.
  QORICkeMagnitude_var magnitude = QORCkeGlobalFunctions::GetMagnitudeOfType(name ? Find(name).get() : nullptr);
  return magnitude ? magnitude->GetName().Utf8() : std::string("none");
}

// Finds the type by name first, so an unknown `type` passes an empty handle on.
bool KindOf(const char* type, const char* name) {
  return QORPLMParameterPrivateServices::IsaKindOf(Find(type), name);
}

class TypeDictionary : public qor::testing::SessionFixture {};

TEST(TypeNodes, AreTheNodesOfTheTypesAskedForWhileTypesComeAndGo) {
  // A type made right after another is gone may take its place in memory: what was found for the
  // one that went must not answer for it, whatever kind of type comes.
  const qor::MagnitudeDefinition& length = qor::MagnitudeTable().front();
  // Even rounds make a plain type and odd rounds a magnitude, so each kind follows the other.
  // `type` is released at the end of a round, which frees its memory for the next.
  for (int round = 0; round < 4; ++round) {
    QORHandle<QORIType> type;
    const qor::TypeNode* expected = nullptr;
    if (round % 2 == 0) {
      // Adopt takes over the reference that comes with new. `type` then holds its own, which keeps
      // `expected` valid after `made` ends with this block.
      auto made = QORHandle<qor::KnowledgeType>::Adopt(new qor::KnowledgeType("Plain", nullptr, qor::ValueKind::Real));
      expected = made.get();
      type = QORHandle<QORIType>(made);
    } else {
      auto made = QORHandle<qor::KnowledgeMagnitude>::Adopt(new qor::KnowledgeMagnitude(length, nullptr));
      expected = made.get();
      type = QORHandle<QORIType>(made);
    }
    EXPECT_EQ(qor::TypeNode::Of(type.get()), expected) << "round " << round;
    // Asked twice, so that an answer remembered from the first call is checked too.
    EXPECT_EQ(qor::TypeNode::Of(type.get()), expected) << "asked again, round " << round;
  }
}

TEST_F(TypeDictionary, GivesTheMagnitudeOfEveryParameterTypeOfAModelFile) {
  // Runs over the whole table, so a magnitude added there is covered at once: for Length, both
  // "LengthParameter" and "Length" must lead to "Length".
  for (const qor::MagnitudeDefinition& definition : qor::MagnitudeTable()) {
    const std::string name(definition.name);
    EXPECT_EQ(MagnitudeName((name + "Parameter").c_str()), name);
    EXPECT_EQ(MagnitudeName(name.c_str()), name) << "a magnitude is its own";
  }
  for (const char* unitless : {"RealParameter", "IntegerParameter", "StringParameter", "BooleanParameter", "Real"})
    EXPECT_EQ(MagnitudeName(unitless), "none") << unitless;
  EXPECT_EQ(MagnitudeName(nullptr), "none");
}

TEST_F(TypeDictionary, FindsTypesIgnoringCase) {
  ASSERT_TRUE(Find("length"));
  // The name comes back as the dictionary spells it and not as it was asked for.
  EXPECT_EQ(Find("length")->GetName().Utf8(), "Length");
  EXPECT_EQ(Find("REAL")->GetName().Utf8(), "Real");
  EXPECT_TRUE(QORICkeMagnitude_var(Find("Angle"))) << "a magnitude offers its units";
  EXPECT_FALSE(QORICkeMagnitude_var(Find("Real"))) << "Real has no units";
  EXPECT_FALSE(Find("Furlong"));
  EXPECT_FALSE(Find(nullptr));
  EXPECT_EQ(QORParmDictionary::RealType()->GetName().Utf8(), "Real");
  EXPECT_EQ(QORParmDictionary::BooleanType()->GetName().Utf8(), "Boolean");
  EXPECT_EQ(QORParmDictionary::StringType()->GetName().Utf8(), "String");
  EXPECT_EQ(QORParmDictionary::IntegerType()->GetName().Utf8(), "Integer");
}

TEST_F(TypeDictionary, ParameterTypesAreKindsOfTheirDictionaryTypes) {
  // The kinds form a chain: LengthParameter is a kind of Length, which is a kind of Real. The
  // names are compared without regard to case.
  EXPECT_TRUE(KindOf("LengthParameter", "length"));
  EXPECT_TRUE(KindOf("LengthParameter", "Real"));
  EXPECT_FALSE(KindOf("LengthParameter", "Integer"));
  EXPECT_TRUE(KindOf("IntegerParameter", "Real")) << "Integer is a kind of Real";
  EXPECT_TRUE(KindOf("TimeParameter", "time"));
  EXPECT_FALSE(KindOf("BooleanParameter", "String"));
  EXPECT_FALSE(QORPLMParameterPrivateServices::IsaKindOf(nullptr, "Real"));

  QORICkeType_var length(Find("LengthParameter"));
  // The same question with a type instead of a name; a null type is answered with false.
  EXPECT_TRUE(length->IsaKindOfType(Find("Length").get()));
  EXPECT_FALSE(length->IsaKindOfType(QORParmDictionary::IntegerType()));
  EXPECT_FALSE(length->IsaKindOfType(nullptr));
}

TEST_F(TypeDictionary, FormattedStringTypesComeFromTheCurrentProductsFormats) {
  // Must be asked before UseModel: the type exists only while the current product defines its
  // format.
  EXPECT_FALSE(Find("PartNumberFormattedStringParameter")) << "no product, no formats";
  UseModel(ModelWith("", kFormats));
  QORICkeType_var partNumber(Find("PartNumberFormattedStringParameter"));
  ASSERT_TRUE(partNumber);
  // A format's type is a kind of FormattedStringParameter and, through it, of String.
  EXPECT_TRUE(partNumber->IsaKindOfName("FormattedStringParameter"));
  EXPECT_TRUE(partNumber->IsaKindOfName("string"));
  EXPECT_TRUE(partNumber->IsaKindOfType(QORParmDictionary::StringType()));

  QORUnicodeString text;
  EXPECT_EQ(QORPLMParameterStringFormats::GetDefaultValue("PartNumber", text), S_OK);
  EXPECT_EQ(text.Utf8(), "PN-000");
  // `text` still holds "PN-000" from the call above, so the next check shows that an unknown
  // format empties it.
  EXPECT_LT(QORPLMParameterStringFormats::GetDefaultValue("SerialNumber", text), 0);
  EXPECT_TRUE(text.IsEmpty());
}

TEST_F(TypeDictionary, RetrievesThePortTypeByItsName) {
  QORIType_var port;
  EXPECT_EQ(QORCkeTypeProtectedServices::RetrieveKnowledgeType(
                QORPLMParameterPrivateServices::_usParameterPort.ConvertToChar(), port),
            S_OK);
  ASSERT_TRUE(port);
  EXPECT_EQ(port->GetName(), QORPLMParameterPrivateServices::_usParameterPort);
  // `port` is valid at this point, and the failed lookup must clear it, so that a caller who
  // ignores the result does not go on with the old type.
  EXPECT_LT(QORCkeTypeProtectedServices::RetrieveKnowledgeType("NoSuchType", port), 0);
  EXPECT_FALSE(port);
}

struct ComplianceCase {
  // Becomes the last part of the test's name, so it must be unique in the list and made of
  // letters, digits and underscores.
  const char* name;
  const char* type;
  const char* text;
  bool compliant;
};

class TypeIsCompliantTest : public qor::testing::SessionFixture,
                            public ::testing::WithParamInterface<ComplianceCase> {};

TEST_P(TypeIsCompliantTest, AcceptsOnlyValidValueTextsOfTheType) {
  // Needed before Find, since the formatted string types among the cases come from this model's
  // formats.
  UseModel(ModelWith("", kFormats));
  const ComplianceCase& c = GetParam();
  QORIType_var type = Find(c.type);
  ASSERT_TRUE(type) << c.type;
  // Both ways of asking must give the same answer for every case.
  EXPECT_EQ(QORPLMParameterPrivateServices::TypeIsCompliant(QORICkeType_var(type), c.text), c.compliant);
  EXPECT_EQ(QORCkeValueServices::TypeIsCompliant(type.get(), c.text), c.compliant);
}

// Integers take a sign and digits only, so "1e3" and " 12" are refused, while Real takes an
// exponent and spaces around the number. A magnitude takes a bare number or one with a unit of its
// own. A pattern must cover the whole text: "PN-0421" begins with a match but has a digit too
// many.
INSTANTIATE_TEST_SUITE_P(
    Types, TypeIsCompliantTest,
    ::testing::Values(
        ComplianceCase{"IntegerDigits", "Integer", "12", true},
        ComplianceCase{"IntegerMinus", "IntegerParameter", "-7", true},
        ComplianceCase{"IntegerPlus", "Integer", "+3", true},
        ComplianceCase{"IntegerFraction", "Integer", "1.5", false},
        ComplianceCase{"IntegerExponent", "Integer", "1e3", false},
        ComplianceCase{"IntegerSpace", "Integer", " 12", false}, ComplianceCase{"IntegerEmpty", "Integer", "", false},
        ComplianceCase{"IntegerSignOnly", "Integer", "-", false},
        ComplianceCase{"IntegerUnit", "Integer", "12mm", false}, ComplianceCase{"RealFraction", "Real", "1.5", true},
        ComplianceCase{"RealExponent", "RealParameter", "-1e-3", true},
        ComplianceCase{"RealSpaces", "Real", " 2 ", true}, ComplianceCase{"RealUnit", "Real", "1mm", false},
        ComplianceCase{"RealWord", "Real", "abc", false}, ComplianceCase{"RealNaN", "Real", "nan", false},
        ComplianceCase{"LengthMillimetres", "LengthParameter", "12mm", true},
        ComplianceCase{"LengthInchesSpaced", "Length", "1.5 in", true},
        ComplianceCase{"LengthWithoutUnit", "LengthParameter", "3", true},
        ComplianceCase{"LengthGivenDegrees", "LengthParameter", "90deg", false},
        ComplianceCase{"LengthGivenKilograms", "Length", "12 kg", false},
        ComplianceCase{"LengthUnitOnly", "Length", "mm", false},
        ComplianceCase{"AngleDegrees", "AngleParameter", "90deg", true},
        ComplianceCase{"AngleGivenMillimetres", "Angle", "1mm", false},
        ComplianceCase{"StringEmpty", "String", "", true},
        ComplianceCase{"StringAnything", "StringParameter", "12 mm?", true},
        ComplianceCase{"FormatMatches", "PartNumberFormattedStringParameter", "PN-042", true},
        ComplianceCase{"FormatTooShort", "PartNumberFormattedStringParameter", "PN-42", false},
        ComplianceCase{"FormatMatchesOnlyInside", "PartNumberFormattedStringParameter", "xPN-042", false},
        ComplianceCase{"FormatTooLong", "PartNumberFormattedStringParameter", "PN-0421", false},
        ComplianceCase{"FormatWithoutPattern", "NoteFormattedStringParameter", "anything at all", true},
        ComplianceCase{"PortTypeHoldsNoValues", "PLMParameterPort", "1", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A mode of 0 means that the side has no limit, 1 that the limit itself is allowed and 2 that it
// is not; 3 is accepted and counts as 1.
struct RangeCase {
  const char* name;
  double min;
  int minMode;
  double max;
  int maxMode;
  bool consistent;
};

class IsRangeConsistentTest : public ::testing::TestWithParam<RangeCase> {};

TEST_P(IsRangeConsistentTest, RefusesOnlyContradictingLimits) {
  const RangeCase& c = GetParam();
  EXPECT_EQ(QORPLMParameterPrivateServices::IsRangeConsistent(c.min, c.minMode, c.max, c.maxMode), c.consistent);
}

// Comparisons of order with NaN are false, so a check that only asks whether min > max would let
// it pass. That is why it has cases of its own.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Equal limits are the edge: from 5 to 5 with both included leaves the value 5, while excluding
// either side leaves nothing. The number on a side without a limit is not looked at, even when it
// is NaN. An unknown mode, 4 or -1, is refused although 1 and 2 are in order.
INSTANTIATE_TEST_SUITE_P(
    Limits, IsRangeConsistentTest,
    ::testing::Values(RangeCase{"NoLimits", 0, 0, 0, 0, true}, RangeCase{"Ordered", 3, 1, 5, 1, true},
                      RangeCase{"Reversed", 5, 1, 3, 1, false}, RangeCase{"EqualIncluded", 5, 1, 5, 1, true},
                      RangeCase{"EqualLowerExcluded", 5, 2, 5, 1, false},
                      RangeCase{"EqualUpperExcluded", 5, 1, 5, 2, false},
                      RangeCase{"StoredThreeCountsAsIncluded", 5, 3, 5, 1, true},
                      RangeCase{"ReversedButUpperUnset", 5, 1, 3, 0, true},
                      RangeCase{"ReversedButLowerUnset", 5, 0, 3, 2, true},
                      RangeCase{"LowestLower", std::numeric_limits<double>::lowest(), 1, 0, 1, true},
                      RangeCase{"NaNLimit", kNaN, 1, 3, 1, false}, RangeCase{"NaNOnUnsetSide", kNaN, 0, 3, 1, true},
                      RangeCase{"UnknownMode", 1, 4, 2, 1, false}, RangeCase{"NegativeMode", 1, 1, 2, -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
