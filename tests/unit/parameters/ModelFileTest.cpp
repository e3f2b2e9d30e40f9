// Model files: round trip, refusal of bad files with their message, and atomic saves.
#include "ParameterTestSupport.h"

#include "Parameters/QORParameterServices.h"

#include <nlohmann/json.hpp>

#include <csignal>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/resource.h>
#include <unistd.h>

namespace {

using qor::Product;
using qor::testing::ModelWith;

const std::filesystem::path kSample = std::filesystem::path(ZUNDREL_SAMPLES_DIR) / "bracket.zmodel.json";
const std::filesystem::path kData = ZUNDREL_TEST_DATA_DIR;

std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::ostringstream text;
  text << stream.rdbuf();
  return text.str();
}

/// A folder of its own for each test, removed afterwards.
class ScratchFolder {
public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zundrel-model-XXXXXX").string();
    _path = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() { std::filesystem::remove_all(_path); }
  const std::filesystem::path& Path() const { return _path; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(_path))
      names.push_back(entry.path().filename());
    return names;
  }

private:
  std::filesystem::path _path;
};

/// Every parameter's state, object by object: what a round trip must keep.
std::vector<std::string> States(const Product& product) {
  std::vector<std::string> states;
  for (const std::string& object : product.ObjectPaths()) {
    for (const std::string& id : product.ChildParameterIds(object)) {
      states.push_back(product.ShowParameter(object + "/" + id));
    }
  }
  return states;
}

class ModelFiles : public qor::testing::SessionFixture {};

TEST_F(ModelFiles, TheSampleSavesAndLoadsBackToTheSameModel) {
  std::string error;
  std::unique_ptr<Product> loaded = Product::Load(kSample, error);
  ASSERT_TRUE(loaded) << error;
  ScratchFolder folder;
  std::filesystem::path saved = folder.Path() / "bracket.zmodel.json";
  ASSERT_TRUE(loaded->Save(saved, error)) << error;
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"bracket.zmodel.json"}) << "no temporary file is left";

  std::unique_ptr<Product> reloaded = Product::Load(saved, error);
  ASSERT_TRUE(reloaded) << error;
  EXPECT_EQ(reloaded->ToText(), loaded->ToText());
  EXPECT_EQ(reloaded->ObjectPaths(), loaded->ObjectPaths());
  EXPECT_EQ(States(*reloaded), States(*loaded));
  EXPECT_EQ(nlohmann::json::parse(reloaded->ToText()), nlohmann::json::parse(ReadFile(saved)));
}

/// The cases of the sample, named as the edit panel tells them apart.
std::set<std::string> CasesOf(const nlohmann::json& entries) {
  std::set<std::string> cases;
  int siblingsWithRoles = 0;
  for (const nlohmann::json& entry : entries) {
    std::string type = entry.value("type", "");
    auto has = [&](const char* field) { return entry.contains(field); };
    if (has("navigationOf")) cases.insert("navigation instance");
    if (entry.value("class", "") == "PCCMemParameterAggregation") cases.insert("aggregation");
    if (type == "BooleanParameter") cases.insert(has("value") ? "Boolean with value" : "Boolean without value");
    if (type == "StringParameter" && has("min")) cases.insert("String with a lower limit");
    if (type.ends_with("FormattedStringParameter")) cases.insert("formatted string");
    if (type == "IntegerParameter" && has("tolerances")) cases.insert("Integer with tolerances");
    if (type == "RealParameter") cases.insert("Real without magnitude");
    if (type == "AngleParameter") cases.insert("angle");
    if (type == "LengthParameter") cases.insert("length in " + entry.value("displayUnit", std::string("?")));
    for (const char* limit : {"min", "max"}) {
      if (has(limit)) cases.insert(entry[limit]["mode"] == 2 ? "limit excluded" : "limit included");
    }
    if (has("tolerances"))
      cases.insert(entry["tolerances"]["percent"] ? "tolerances in percent" : "absolute tolerances");
    if (has("authorized")) cases.insert("authorized values");
    if (has("multiple")) cases.insert("multiple values");
    if (!entry.value("role", "").empty()) ++siblingsWithRoles;
    if (has("parameters")) cases.merge(CasesOf(entry["parameters"]));
  }
  if (siblingsWithRoles >= 2) cases.insert("siblings with roles");
  return cases;
}

TEST_F(ModelFiles, TheSampleHoldsEveryCaseTheEditPanelDistinguishes) {
  nlohmann::json sample = nlohmann::json::parse(ReadFile(kSample));
  const nlohmann::json& root = sample["root"];
  std::set<std::string> cases = CasesOf(root["parameters"]);
  for (const nlohmann::json& child : root["children"])
    cases.merge(CasesOf(child["parameters"]));
  if (!root["publications"].empty()) cases.insert("published parameter");
  if (root["children"][0]["id"] == "Arm.1") cases.insert("arm instance");
  for (const char* expected : {"Boolean with value",
                               "Boolean without value",
                               "String with a lower limit",
                               "formatted string",
                               "Integer with tolerances",
                               "Real without magnitude",
                               "length in mm",
                               "length in in",
                               "limit included",
                               "limit excluded",
                               "tolerances in percent",
                               "absolute tolerances",
                               "authorized values",
                               "multiple values",
                               "angle",
                               "published parameter",
                               "navigation instance",
                               "aggregation",
                               "siblings with roles",
                               "arm instance"}) {
    EXPECT_TRUE(cases.count(expected)) << expected;
  }
}

TEST_F(ModelFiles, WritesMadeInASessionAreSaved) {
  Product& bracket = UseModel(ModelWith(R"({"id": "Length", "type": "LengthParameter", "value": 0.1})"));
  QORIPLMParameter_var length(bracket.Find("Bracket/Length"));
  ASSERT_EQ(length->SetValueFromText("120mm"), S_OK);
  ASSERT_EQ(length->SetLimits(0.05, 3, 0.2, 2), S_OK);
  ASSERT_EQ(length->SetToleranceMin(1, true), S_OK);
  std::string error;
  std::unique_ptr<Product> reloaded = Product::LoadFromText(bracket.ToText(), "saved", error);
  ASSERT_TRUE(reloaded) << error;
  nlohmann::json state = nlohmann::json::parse(reloaded->ShowParameter("Bracket/Length"));
  EXPECT_EQ(state["value"], 0.12);
  EXPECT_EQ(state["min"]["mode"], 3) << "the stored mode is saved as it is";
  EXPECT_EQ(state["tolerances"], (nlohmann::json{{"min", 1.0}, {"max", 0.0}, {"percent", true}}));
}

TEST_F(ModelFiles, ShowParameterGivesTheEntryWithPathAndPublications) {
  std::string error;
  std::unique_ptr<Product> sample = Product::Load(kSample, error);
  ASSERT_TRUE(sample) << error;
  nlohmann::json length = nlohmann::json::parse(sample->ShowParameter("Bracket/Length"));
  EXPECT_EQ(length["path"], "Bracket/Length");
  EXPECT_EQ(length["type"], "LengthParameter");
  EXPECT_EQ(length["published"], nlohmann::json::array({"BracketLength"}));
  nlohmann::json instance = nlohmann::json::parse(sample->ShowParameter("Bracket/Arm.1/Thickness"));
  EXPECT_EQ(instance["navigationOf"], "Bracket/Thickness");
  EXPECT_EQ(instance["reference"], "Bracket/Thickness");
  EXPECT_EQ(sample->ShowParameter("Bracket/Arm.1"), "") << "an object is no parameter";
  EXPECT_EQ(sample->ShowParameter("Bracket/Nothing"), "");
}

TEST_F(ModelFiles, AnEmptyListLoadsAsNone) {
  Product& bracket = UseModel(ModelWith(R"({"id": "Width", "type": "LengthParameter", "authorized": []})"));
  QORIList_var list;
  EXPECT_LT(QORIPLMParameter_var(bracket.Find("Bracket/Width"))->GetAuthorizedValues(list), 0);
  EXPECT_FALSE(nlohmann::json::parse(bracket.ShowParameter("Bracket/Width")).contains("authorized"));
}

struct BadFileCase {
  const char* name;
  std::string text;
  std::string message; // what the message must hold after "bad.zmodel.json"
};

std::string Entry(const std::string& fields) {
  return ModelWith("{" + fields + "}");
}

class BadModelFileTest : public ::testing::TestWithParam<BadFileCase> {};

TEST_P(BadModelFileTest, IsRefusedWithAMessageNamingTheFileThePlaceAndTheFault) {
  const BadFileCase& c = GetParam();
  std::string error;
  EXPECT_EQ(Product::LoadFromText(c.text, "bad.zmodel.json", error), nullptr);
  EXPECT_EQ(error.rfind("bad.zmodel.json", 0), 0u) << error;
  EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

const char* const kLength = R"("id": "Length", "type": "LengthParameter")";

INSTANTIATE_TEST_SUITE_P(
    Files, BadModelFileTest,
    ::testing::Values(
        BadFileCase{"NotJson", "{", ":1:2: not valid JSON"},
        BadFileCase{"TrailingCommaOnLineThree", "{\n  \"format\": \"zundrel-model\",\n  \"version\": 1,\n}",
                    ":4:1: not valid JSON"},
        BadFileCase{"NotAnObject", "[1, 2]", ": /: must be an object"},
        BadFileCase{"OtherFormat", R"({"format": "other", "version": 1, "root": {"id": "B"}})",
                    ": /format: must be \"zundrel-model\""},
        BadFileCase{"MissingVersion", R"({"format": "zundrel-model", "root": {"id": "B"}})",
                    ": /: missing required field \"version\""},
        BadFileCase{"LaterVersion", R"({"format": "zundrel-model", "version": 2, "root": {"id": "B"}})",
                    ": /version: unsupported version"},
        BadFileCase{"MissingRoot", R"({"format": "zundrel-model", "version": 1})",
                    ": /: missing required field \"root\""},
        BadFileCase{"RootNotAnObject", R"({"format": "zundrel-model", "version": 1, "root": []})",
                    ": /root: must be an object"},
        BadFileCase{"ParametersNotAnArray",
                    R"({"format": "zundrel-model", "version": 1, "root": {"id": "B", "parameters": {}}})",
                    ": /root/parameters: must be an array"},
        BadFileCase{"MissingParameterId", Entry(R"("type": "LengthParameter")"),
                    ": /root/parameters/0: missing required field \"id\""},
        BadFileCase{"MissingType", Entry(R"("id": "Length")"), ": /root/parameters/0: missing required field \"type\""},
        BadFileCase{"UnknownType", Entry(R"("id": "Length", "type": "FurlongParameter")"),
                    ": /root/parameters/0/type: unknown type \"FurlongParameter\""},
        BadFileCase{"FormattedTypeWithoutItsFormat",
                    Entry(R"("id": "Serial", "type": "SerialFormattedStringParameter")"),
                    ": /root/parameters/0/type: unknown type \"SerialFormattedStringParameter\": its format"},
        BadFileCase{"UnknownClass", Entry(std::string(kLength) + R"(, "class": "PCCMemWhatever")"),
                    ": /root/parameters/0/class: unknown class \"PCCMemWhatever\""},
        BadFileCase{"UnknownUnit", Entry(std::string(kLength) + R"(, "displayUnit": "furlong")"),
                    ": /root/parameters/0/displayUnit: unknown unit \"furlong\" for Length"},
        BadFileCase{"UnitOfAnotherMagnitude", Entry(std::string(kLength) + R"(, "displayUnit": "deg")"),
                    ": /root/parameters/0/displayUnit: unknown unit \"deg\""},
        BadFileCase{"UnitOnAUnitlessType", Entry(R"("id": "Factor", "type": "RealParameter", "displayUnit": "mm")"),
                    ": /root/parameters/0/displayUnit: RealParameter has no units"},
        BadFileCase{"NumberGivenAsText", Entry(std::string(kLength) + R"(, "value": "12mm")"),
                    ": /root/parameters/0/value: must be a number"},
        BadFileCase{"TextGivenAsNumber", Entry(R"("id": "Material", "type": "StringParameter", "value": 3)"),
                    ": /root/parameters/0/value: must be a string"},
        BadFileCase{"BooleanGivenAsText", Entry(R"("id": "Painted", "type": "BooleanParameter", "value": "true")"),
                    ": /root/parameters/0/value: must be true or false"},
        BadFileCase{"IntegerWithFraction", Entry(R"("id": "Count", "type": "IntegerParameter", "value": 2.5)"),
                    ": /root/parameters/0/value: must be a whole number"},
        BadFileCase{"BadListItem", Entry(std::string(kLength) + R"(, "authorized": [0.01, "x"])"),
                    ": /root/parameters/0/authorized/1: must be a number"},
        BadFileCase{"TitleNotAText", Entry(std::string(kLength) + R"(, "title": 5)"),
                    ": /root/parameters/0/title: must be a string"},
        BadFileCase{"ValueModeOutOfRange", Entry(std::string(kLength) + R"(, "valueMode": 3)"),
                    ": /root/parameters/0/valueMode: must be from 0 to 2"},
        BadFileCase{"LimitModeOutOfRange", Entry(std::string(kLength) + R"(, "min": {"value": 0, "mode": 4})"),
                    ": /root/parameters/0/min/mode: must be from 0 to 3"},
        BadFileCase{"LimitWithoutMode", Entry(std::string(kLength) + R"(, "max": {"value": 1})"),
                    ": /root/parameters/0/max: missing required field \"mode\""},
        BadFileCase{"ContradictingLimits",
                    Entry(std::string(kLength) + R"(, "min": {"value": 2, "mode": 1}, "max": {"value": 1, "mode": 1})"),
                    ": /root/parameters/0: the limits min and max contradict each other"},
        BadFileCase{"ToleranceWithoutMax", Entry(std::string(kLength) + R"(, "tolerances": {"min": 1})"),
                    ": /root/parameters/0/tolerances: missing required field \"max\""},
        BadFileCase{
            "DuplicateSiblingIds",
            ModelWith(R"({"id": "Length", "type": "LengthParameter"}, {"id": "Length", "type": "RealParameter"})"),
            ": /root/parameters/1/id: duplicate id \"Length\" among siblings"},
        BadFileCase{"ObjectWithTheIdOfAParameter",
                    R"({"format": "zundrel-model", "version": 1, "root": {"id": "B",
                        "parameters": [{"id": "Arm", "type": "RealParameter"}], "children": [{"id": "Arm"}]}})",
                    ": /root/children/0/id: duplicate id \"Arm\" among siblings"},
        BadFileCase{"IdWithSlash", Entry(R"("id": "Length/2", "type": "LengthParameter")"),
                    ": /root/parameters/0/id: must not hold '/'"},
        BadFileCase{"EmptyId", Entry(R"("id": "", "type": "LengthParameter")"),
                    ": /root/parameters/0/id: must not be empty"},
        BadFileCase{"NavigationToNothing", ModelWith(R"({"id": "Ref", "navigationOf": "Bracket/Nope"})"),
                    ": /root/parameters/0/navigationOf: the path \"Bracket/Nope\" names nothing"},
        BadFileCase{"NavigationToAnObject", ModelWith(R"({"id": "Ref", "navigationOf": "Bracket"})"),
                    ": /root/parameters/0/navigationOf: the path \"Bracket\" names an object"},
        BadFileCase{"NavigationCycle",
                    ModelWith(R"({"id": "A", "navigationOf": "Bracket/B"}, {"id": "B", "navigationOf": "Bracket/A"})"),
                    ": /root/parameters/0/navigationOf: navigation cycle: Bracket/A"},
        BadFileCase{"NavigationToItself", ModelWith(R"({"id": "A", "navigationOf": "Bracket/A"})"),
                    ": /root/parameters/0/navigationOf: navigation cycle"},
        BadFileCase{"NavigationWithAnUnknownClass",
                    ModelWith(std::string("{") + kLength + R"(}, {"id": "Ref", "navigationOf": "Bracket/Length",
                        "class": "PCCMemOther"})"),
                    ": /root/parameters/1/class: unknown class \"PCCMemOther\" for a navigation instance"},
        BadFileCase{"PublicationOfNothing",
                    R"({"format": "zundrel-model", "version": 1, "root": {"id": "B",
                        "publications": [{"name": "P", "target": "B/Nope"}]}})",
                    ": /root/publications/0/target: the path \"B/Nope\" names nothing"},
        BadFileCase{"PublicationNamedTwice",
                    R"({"format": "zundrel-model", "version": 1, "root": {"id": "B",
                        "parameters": [{"id": "L", "type": "LengthParameter"}],
                        "publications": [{"name": "P", "target": "B/L"}, {"name": "P", "target": "B/L"}]}})",
                    ": /root/publications/1/name: duplicate publication name \"P\""},
        BadFileCase{"PublicationsOnAChildObject",
                    R"({"format": "zundrel-model", "version": 1, "root": {"id": "B",
                        "parameters": [{"id": "L", "type": "LengthParameter"}],
                        "children": [{"id": "Arm", "publications": [{"name": "P", "target": "B/L"}]}]}})",
                    ": /root/children/0/publications: publications belong to the root object only"},
        BadFileCase{"ParametersUnderAPlainParameter",
                    Entry(std::string(kLength) + R"(, "parameters": [{"id": "X", "type": "RealParameter"}])"),
                    ": /root/parameters/0/parameters: only a PCCMemParameterAggregation holds parameters"},
        BadFileCase{"FaultInsideAnAggregation",
                    Entry(R"("id": "Holes", "class": "PCCMemParameterAggregation", "type": "StringParameter",
                             "parameters": [{"id": "Pitch", "type": "PitchParameter"}])"),
                    ": /root/parameters/0/parameters/0/type: unknown type \"PitchParameter\""},
        BadFileCase{"FaultInsideAChildObject",
                    R"({"format": "zundrel-model", "version": 1, "root": {"id": "B",
                        "children": [{"id": "Arm.1", "parameters": [{"id": "W", "type": "LengthParameter",
                        "value": true}]}]}})",
                    ": /root/children/0/parameters/0/value: must be a number"},
        BadFileCase{"DecimalsOfAnUnknownMagnitude", ModelWith("", R"({"decimals": {"Volume": 2}})"),
                    ": /settings/decimals/Volume: unknown magnitude \"Volume\""},
        BadFileCase{"NegativeDecimals", ModelWith("", R"({"decimals": {"Length": -1}})"),
                    ": /settings/decimals/Length: must be from 0 to 17"},
        BadFileCase{"BadFormatPattern", ModelWith("", R"({"formats": {"PartNumber": {"pattern": "PN-["}}})"),
                    ": /settings/formats/PartNumber/pattern: pattern is no valid ECMAScript regular expression"},
        BadFileCase{"DisplayBONotAFlag", ModelWith("", R"({"displayBO": "yes"})"),
                    ": /settings/displayBO: must be true or false"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModelFileOnDisk, ABadFileIsNamedWithItsLine) {
  std::string error;
  std::filesystem::path file = kData / "missing-comma.zmodel.json";
  EXPECT_EQ(Product::Load(file, error), nullptr);
  EXPECT_EQ(error.rfind(file.string() + ":4:", 0), 0u) << error;
}

TEST(ModelFileOnDisk, AMissingFileOrAFolderIsNamed) {
  std::string error;
  EXPECT_EQ(Product::Load(kData / "no-such.zmodel.json", error), nullptr);
  EXPECT_NE(error.find("no-such.zmodel.json: cannot read"), std::string::npos) << error;
  EXPECT_EQ(Product::Load(kData, error), nullptr);
  EXPECT_EQ(error.rfind(kData.string() + ": cannot read", 0), 0u) << error;
}

class AtomicSave : public qor::testing::SessionFixture {
protected:
  void SetUp() override {
    SessionFixture::SetUp();
    std::string error;
    _sample = Product::Load(kSample, error);
    ASSERT_TRUE(_sample) << error;
  }
  std::unique_ptr<Product> _sample;
};

TEST_F(AtomicSave, ASaveThatFailsMidwayLeavesTheOldFileWhole) {
  ScratchFolder folder;
  std::filesystem::path file = folder.Path() / "bracket.zmodel.json";
  const std::string old = ModelWith(R"({"id": "Length", "type": "LengthParameter", "value": 0.1})");
  std::ofstream(file) << old;
  ASSERT_GT(_sample->ToText().size(), 512u);

  // The system refuses to let any file grow past 512 bytes: the write stops part of the way.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  small.rlim_cur = 512;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  bool saved_ok = _sample->Save(file, error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(saved_ok);
  EXPECT_EQ(error.rfind(file.string() + ": cannot save (writing: ", 0), 0u) << error;
  EXPECT_EQ(ReadFile(file), old);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"bracket.zmodel.json"}) << "the temporary file is removed";
}

TEST_F(AtomicSave, ASaveIntoAMissingFolderIsReportedAndWritesNothing) {
  ScratchFolder folder;
  std::filesystem::path file = folder.Path() / "missing" / "bracket.zmodel.json";
  std::string error;
  EXPECT_FALSE(_sample->Save(file, error));
  EXPECT_EQ(error.rfind(file.string() + ": cannot save (creating a temporary file: ", 0), 0u) << error;
  EXPECT_TRUE(folder.Names().empty());
}

TEST_F(AtomicSave, ReplacesTheOldFileAndKeepsItsPermissions) {
  ScratchFolder folder;
  std::filesystem::path file = folder.Path() / "bracket.zmodel.json";
  std::ofstream(file) << "old";
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::string error;
  ASSERT_TRUE(_sample->Save(file, error)) << error;
  EXPECT_EQ(ReadFile(file), _sample->ToText());
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

} // namespace
