// Model files: round trip, refusal of bad files with their message, and atomic saves.
#include "ParameterTestSupport.h"

#include "ModelFile/ModelFields.h"
#include "ModelFile/ModelFileReader.h"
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

// Exercises a product's path between JSON text, memory and disk. Most tests load a model from the
// sample, a built text or a folder of models, then compare what ToText, ShowParameter and the
// getters give after saving and loading again. A table of faulty texts checks that loading returns
// null and that the message gives the place and the fault. The last group makes Save fail by
// lowering the process's file size limit or naming a missing folder, and checks that the old file
// and its folder are unchanged. Helpers build texts, split paths and own the temporary folders.
const std::filesystem::path kSample = std::filesystem::path(ZUNDREL_SAMPLES_DIR) / "bracket.zmodel.json";
const std::filesystem::path kData = ZUNDREL_TEST_DATA_DIR;
const std::filesystem::path kJournalModels = ZUNDREL_JOURNAL_MODELS_DIR;

// Binary mode keeps the bytes as they are on disk, which the byte-for-byte comparisons with ToText
// need. A file that cannot be opened gives an empty text, so the comparison that follows fails
// rather than this helper.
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
    // mkdtemp replaces the six X's in place and creates the folder, so the pattern must be a
    // writable string; its data() is what the call edits and returns.
    std::string pattern = (std::filesystem::temp_directory_path() / "zundrel-model-XXXXXX").string();
    _path = ::mkdtemp(pattern.data());
  }
  // Runs on a failed ASSERT as well, since that returns from the test body, so a failing test
  // leaves no folder behind.
  ~ScratchFolder() { std::filesystem::remove_all(_path); }
  const std::filesystem::path& Path() const { return _path; }
  // Directory iteration has no fixed order, so the result can be compared with a list directly
  // only while at most one name is expected, as the tests here do. A test that expects more must
  // sort first.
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
  // The states follow the order of the object paths and, within an object, of its child ids.
  // Comparing two results therefore also notices a parameter that moved, not just one whose state
  // changed.
  std::vector<std::string> states;
  for (const std::string& object : product.ObjectPaths()) {
    for (const std::string& id : product.ChildParameterIds(object)) {
      states.push_back(product.ShowParameter(object + "/" + id));
    }
  }
  return states;
}

// Tests that call UseModel get it from this base, so they need TEST_F with this fixture; a test
// that loads nothing into the session can be a plain TEST.
class ModelFiles : public qor::testing::SessionFixture {};

TEST_F(ModelFiles, TheSampleSavesAndLoadsBackToTheSameModel) {
  std::string error;
  std::unique_ptr<Product> loaded = Product::Load(kSample, error);
  ASSERT_TRUE(loaded) << error;
  ScratchFolder folder;
  std::filesystem::path saved = folder.Path() / "bracket.zmodel.json";
  ASSERT_TRUE(loaded->Save(saved, error)) << error;
  // Looking at the whole folder, not just at the target, is what reveals a leftover of the save.
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"bracket.zmodel.json"}) << "no temporary file is left";

  std::unique_ptr<Product> reloaded = Product::Load(saved, error);
  ASSERT_TRUE(reloaded) << error;
  // Text, object paths and parameter states are compared separately, so a failure tells whether
  // the writer, the tree of objects or a single parameter's state went wrong.
  EXPECT_EQ(reloaded->ToText(), loaded->ToText());
  EXPECT_EQ(reloaded->ObjectPaths(), loaded->ObjectPaths());
  EXPECT_EQ(States(*reloaded), States(*loaded));
  // Ties the file on disk to the in-memory text: the earlier comparisons would also hold if Save
  // and ToText wrote different but equivalent documents, and this one allows for such differences
  // in layout.
  EXPECT_EQ(nlohmann::json::parse(reloaded->ToText()), nlohmann::json::parse(ReadFile(saved)));
}

/// The cases of the sample, named as the edit panel tells them apart.
std::set<std::string> CasesOf(const nlohmann::json& entries) {
  std::set<std::string> cases;
  // Counts one list of siblings, because each recursive call starts its own count. Two parameters
  // with roles in different lists do not make the case "siblings with roles".
  int siblingsWithRoles = 0;
  for (const nlohmann::json& entry : entries) {
    std::string type = entry.value("type", "");
    auto has = [&](const char* field) { return entry.contains(field); };
    if (has("navigationOf")) cases.insert("navigation instance");
    if (entry.value("class", "") == "PCCMemParameterAggregation") cases.insert("aggregation");
    if (type == "BooleanParameter") cases.insert(has("value") ? "Boolean with value" : "Boolean without value");
    if (type == "StringParameter" && has("min")) cases.insert("String with a lower limit");
    // Such a type carries the name of its format in front, as in
    // "PartNumberFormattedStringParameter", so the end of the name is what identifies it.
    if (type.ends_with("FormattedStringParameter")) cases.insert("formatted string");
    if (type == "IntegerParameter" && has("tolerances")) cases.insert("Integer with tolerances");
    if (type == "RealParameter") cases.insert("Real without magnitude");
    if (type == "AngleParameter") cases.insert("angle");
    if (type == "LengthParameter") cases.insert("length in " + entry.value("displayUnit", std::string("?")));
    for (const char* limit : {"min", "max"}) {
      // Only mode 2 counts as excluded; every other mode, such as 1 or 3, is filed under "limit
      // included".
      if (has(limit)) cases.insert(entry[limit]["mode"] == 2 ? "limit excluded" : "limit included");
    }
    if (has("tolerances"))
      cases.insert(entry["tolerances"]["percent"] ? "tolerances in percent" : "absolute tolerances");
    if (has("authorized")) cases.insert("authorized values");
    if (has("multiple")) cases.insert("multiple values");
    if (!entry.value("role", "").empty()) ++siblingsWithRoles;
    // The parameters of an aggregation are visited too, and merging into a set drops the cases
    // already found.
    if (has("parameters")) cases.merge(CasesOf(entry["parameters"]));
  }
  if (siblingsWithRoles >= 2) cases.insert("siblings with roles");
  return cases;
}

// Keeps the sample useful as a fixture: if someone edits it and drops the last parameter of some
// kind, this fails and names the lost case. Parameters of the root and of its direct children are
// searched, not those of deeper objects, so a case moved further down counts as lost.
TEST_F(ModelFiles, TheSampleHoldsEveryCaseTheEditPanelDistinguishes) {
  nlohmann::json sample = nlohmann::json::parse(ReadFile(kSample));
  const nlohmann::json& root = sample["root"];
  std::set<std::string> cases = CasesOf(root["parameters"]);
  for (const nlohmann::json& child : root["children"])
    cases.merge(CasesOf(child["parameters"]));
  if (!root["publications"].empty()) cases.insert("published parameter");
  // The arm must be the first child, not merely one of them; reordering the root's children in the
  // sample breaks this.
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
    // An EXPECT inside the loop lets one run list all the missing cases instead of stopping at the
    // first.
    EXPECT_TRUE(cases.count(expected)) << expected;
  }
}

TEST_F(ModelFiles, WritesMadeInASessionAreSaved) {
  Product& bracket = UseModel(ModelWith(R"({"id": "Length", "type": "LengthParameter", "value": 0.1})"));
  QORIPLMParameter_var length(bracket.Find("Bracket/Length"));
  // The text is read with its unit and stored in metres: 120mm becomes the 0.12 expected after the
  // reload, which lies within the limits 0.05 to 0.2 set next.
  ASSERT_EQ(length->SetValueFromText("120mm"), S_OK);
  ASSERT_EQ(length->SetLimits(0.05, 3, 0.2, 2), S_OK);
  // The entry starts without tolerances. Setting the lower one alone creates the pair, which is
  // why the saved state below holds a max of 0.0 beside the min of 1.0.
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
  // The shown state is the entry plus what the model derives: its path, the names that publish it
  // and, for a navigation instance, the parameter it stands for. The fields "path", "published"
  // and "reference" are therefore no part of the saved entry.
  nlohmann::json length = nlohmann::json::parse(sample->ShowParameter("Bracket/Length"));
  EXPECT_EQ(length["path"], "Bracket/Length");
  EXPECT_EQ(length["type"], "LengthParameter");
  EXPECT_EQ(length["published"], nlohmann::json::array({"BracketLength"}));
  nlohmann::json instance = nlohmann::json::parse(sample->ShowParameter("Bracket/Arm.1/Thickness"));
  EXPECT_EQ(instance["navigationOf"], "Bracket/Thickness");
  EXPECT_EQ(instance["reference"], "Bracket/Thickness");
  // An object's path and a path that names nothing give the same empty text, so a caller cannot
  // tell the two apart from this result.
  EXPECT_EQ(sample->ShowParameter("Bracket/Arm.1"), "") << "an object is no parameter";
  EXPECT_EQ(sample->ShowParameter("Bracket/Nothing"), "");
}

TEST_F(ModelFiles, AnEmptyListLoadsAsNone) {
  Product& bracket = UseModel(ModelWith(R"({"id": "Width", "type": "LengthParameter", "authorized": []})"));
  QORIList_var list;
  // A failed HRESULT is negative, so the getter must report that there is no list, rather than
  // succeed with a list of no items.
  EXPECT_LT(QORIPLMParameter_var(bracket.Find("Bracket/Width"))->GetAuthorizedValues(list), 0);
  EXPECT_FALSE(nlohmann::json::parse(bracket.ShowParameter("Bracket/Width")).contains("authorized"));
}

/// The ids of a path.
std::vector<std::string> SplitPath(const std::string& path) {
  // "Bracket/Arm.1" gives "Bracket" and "Arm.1". A path without a slash gives itself as the one
  // id, and an empty path gives one empty id, so the result always has at least one element.
  std::vector<std::string> ids;
  std::size_t start = 0;
  for (std::size_t end; (end = path.find('/', start)) != std::string::npos; start = end + 1)
    ids.push_back(path.substr(start, end - start));
  ids.push_back(path.substr(start));
  return ids;
}

/// Texts of every kind a writer must escape or keep: quotes, backslashes, control characters,
/// characters beyond ASCII, bytes that are no UTF-8, and numbers of every size and sign.
TEST_F(ModelFiles, TheSavedTextIsTheJsonLibrarysOwnLayoutOfTheModel) {
  // All products are kept until the checks, so the sample, each model of the folder and the
  // hand-made one go through the same loop. Any file added to that folder is loaded as a model,
  // and one that is refused stops the test.
  std::vector<std::unique_ptr<Product>> products;
  std::string error;
  std::vector<std::filesystem::path> files{kSample};
  for (const auto& entry : std::filesystem::directory_iterator(kJournalModels))
    files.push_back(entry.path());
  for (const std::filesystem::path& file : files) {
    products.push_back(Product::Load(file, error));
    ASSERT_TRUE(products.back()) << error;
  }
  // The parts depend on each other: the formatted type needs the format with quotes in its name
  // from the settings, the navigation instance points into the aggregation, and the publication
  // names a parameter of the root. The two integers in "Edges" are the ends of the int range,
  // which an IntegerParameter still accepts.
  const std::string odd =
      R"({"format": "zundrel-model", "version": 1, "settings": {"decimals": {"Time": 0, "Length": 17},
      "formats": {"Odd \"name\"": {"default": "a\\b", "pattern": "[a-z]+\\d"}, "Plain": {"default": ""}}},
      "root": {"id": "Ünïcode ✓", "title": "tab\there \u0001 \n", "parameters": [
        {"id": "Big", "type": "RealParameter", "value": 1.7e308, "formula": "1.7e308 * `x\"y`", "min": {"value": -0.0, "mode": 2},
         "max": {"value": 1e-300, "mode": 3}, "tolerances": {"min": 0.1, "max": 1e21, "percent": true}},
        {"id": "Count", "type": "RealParameter", "value": -9007199254740993, "authorized": [1, -2, 3e15],
         "class": "PCCMemComputedParameter", "valueMode": 0},
        {"id": "Edges", "type": "IntegerParameter", "value": -2147483648, "authorized": [2147483647, -2147483648]},
        {"id": "Whole", "type": "IntegerParameter", "value": 12, "multiple": [1, 2], "precisions": {"min": 0, "max": 0}},
        {"id": "Text", "type": "Odd \"name\"FormattedStringParameter", "value": "q\"uote\\ \u007f é",
         "role": "r", "description": "d\r\n", "multiple": ["", "x"]},
        {"id": "Flag", "type": "BooleanParameter", "value": false, "authorized": [true, false]},
        {"id": "Group", "class": "PCCMemParameterAggregation", "type": "StringParameter", "parameters": [
          {"id": "Inner", "type": "LengthParameter", "displayUnit": "in", "value": 0.0254}]},
        {"id": "Ref", "navigationOf": "Ünïcode ✓/Group/Inner", "title": "→", "class": "PCCMemPlmParameter"}],
      "children": [{"id": "Arm.1", "title": ""}], "publications": [{"name": "P \"1\"", "target": "Ünïcode ✓/Big"}]}})";
  products.push_back(Product::LoadFromText(odd, "odd", error));
  ASSERT_TRUE(products.back()) << error;
  // Bytes 0xff and 0xfe never occur in UTF-8, so they are set through the model after loading
  // instead of being put into the JSON text.
  QORIPLMParameter_var(products.back()->Find("Ünïcode ✓/Text"))->SetTitle(std::string("bad \xff\xfe bytes"));

  for (const std::unique_ptr<Product>& product : products) {
    const std::string written = product->ToText();
    const nlohmann::ordered_json document = nlohmann::ordered_json::parse(written);
    // ordered_json keeps the keys in the order they were read, so dumping the parsed text again
    // differs from it if indentation, escaping or number format departs from the library's. The
    // arguments ask for two spaces, unescaped non-ASCII characters and replacement of bad bytes.
    // Parsing already rejects invalid UTF-8, so ToText itself must have replaced the title's odd
    // bytes. The newline at the end is the writer's addition.
    EXPECT_EQ(written, document.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "\n");
    // Each entry's fields come in the order a parameter's state shows them.
    for (const std::string& object : product->ObjectPaths()) {
      for (const std::string& id : product->ChildParameterIds(object)) {
        // The three derived fields are taken out first, so that what remains can equal the stored
        // entry exactly.
        nlohmann::ordered_json shown = nlohmann::ordered_json::parse(product->ShowParameter(object + "/" + id));
        for (const char* added : {"path", "published", "reference"})
          shown.erase(added);
        const nlohmann::ordered_json* entry = nullptr;
        const nlohmann::ordered_json* owner = &document["root"];
        const std::vector<std::string> ids = SplitPath(object);
        // The first id is the root, where the search already stands, so the walk starts at index
        // 1. For "Bracket/Arm.1" it takes one step, into the child whose id is "Arm.1".
        for (std::size_t i = 1; i < ids.size(); ++i) {
          const std::string& element = ids[i];
          for (const nlohmann::ordered_json& child : (*owner)["children"]) {
            if (child["id"] == element) owner = &child;
          }
        }
        for (const nlohmann::ordered_json& candidate : (*owner)["parameters"]) {
          if (candidate["id"] == id) entry = &candidate;
        }
        // This has to be an ASSERT: the next line dereferences the pointer, which stays null when
        // the id is not among the owner's parameters.
        ASSERT_NE(entry, nullptr) << object << "/" << id;
        // Dumps are compared rather than JSON values, because the library treats 1 and 1.0 as
        // equal values while their texts differ.
        EXPECT_EQ(entry->dump(), shown.dump()) << object << "/" << id;
      }
    }
  }
}

TEST_F(ModelFiles, AFormulaIsKeptAsItsTextThroughSaveShowAndLoad) {
  const std::string formula = "floor(Length / 2 mm) + `Bracket/Arm.1/Width` * 0";
  // Dumping the formula through the JSON library adds its quotes and any escapes, so the formula
  // can be changed to hold quotes or backslashes without breaking the text built here.
  Product& bracket = UseModel(ModelWith(R"({"id": "Holes", "type": "IntegerParameter", "value": 3, "formula": )" +
                                        nlohmann::json(formula).dump() + "}"));
  const nlohmann::json shown = nlohmann::json::parse(bracket.ShowParameter("Bracket/Holes"));
  EXPECT_EQ(shown["formula"], formula);
  // The model holds no parameter called Length, so evaluating the formula could not give this 3:
  // it is the stored value, untouched.
  EXPECT_EQ(shown["value"], 3) << "nothing is computed on load";
  std::string error;
  std::unique_ptr<Product> again = Product::LoadFromText(bracket.ToText(), "saved", error);
  ASSERT_TRUE(again) << error;
  EXPECT_EQ(again->ToText(), bracket.ToText());
  EXPECT_EQ(nlohmann::json::parse(again->ShowParameter("Bracket/Holes"))["formula"], formula);
}

/// The keys of every object of the written text come in the order of the field table, which is the
/// order the reader's refusals and a repository's history name them in.
void ExpectKeysInTableOrder(const nlohmann::ordered_json& value, const std::string& where) {
  // Walks arrays and objects recursively and carries the place along for the message. Array
  // elements have no order of their own to check, but the objects inside them do.
  if (value.is_array()) {
    for (std::size_t i = 0; i < value.size(); ++i)
      ExpectKeysInTableOrder(value[i], where + "/" + std::to_string(i));
    return;
  }
  if (!value.is_object()) return;
  // Each object starts its own count, so a nested object may use rows that come before its
  // parent's key. Rows must strictly rise from 0: keys on rows 3, 5 and 4 fail at the third, since
  // 4 is not above 5. A key found on row 0 would fail too.
  std::size_t last = 0;
  for (const auto& [key, member] : value.items()) {
    std::size_t row = 0;
    while (row < qor::modelfile::kFieldCount && qor::modelfile::kFields[row].key != key)
      ++row;
    // Keys outside the table are the names of formats and magnitudes, in their own order.
    if (row == qor::modelfile::kFieldCount) {
      // The row reached last is left alone here, so a name outside the table neither breaks the
      // order nor resets it for the keys after it, while its contents are still checked.
      ExpectKeysInTableOrder(member, where + "/" + key);
      continue;
    }
    EXPECT_GT(row, last) << where << ": \"" << key << "\" comes too late";
    last = row;
    ExpectKeysInTableOrder(member, where + "/" + key);
  }
}

TEST_F(ModelFiles, TheWriterWritesFieldsInTheOrderOfTheFieldTable) {
  std::string error;
  std::unique_ptr<Product> sample = Product::Load(kSample, error);
  ASSERT_TRUE(sample) << error;
  // A description set after loading has no place in the file it came from, so the writer must find
  // its position from the table.
  QORIPLMParameter_var(sample->Find("Bracket/Length"))->SetDescription(std::string("along the plate"));
  ExpectKeysInTableOrder(nlohmann::ordered_json::parse(sample->ToText()), "");
}

TEST(ModelFields, EachKeyNamesItsFieldInTheContainersThatHoldItAndNothingElsewhere) {
  using namespace qor::modelfile;
  for (const FieldDefinition& definition : kFields) {
    if (definition.field == Field::Other) continue;
    // Walks the enumeration by number, which relies on Skipped being its last value: a container
    // declared after it would go untested. Each key is tried in all of them, so a key accepted in
    // one container too many fails as much as one that is missing.
    for (int container = 0; container <= static_cast<int>(Container::Skipped); ++container) {
      const Container kind = static_cast<Container>(container);
      const Field expected = definition.containers & Bit(kind) ? definition.field : Field::Other;
      EXPECT_EQ(FieldNamed(kind, definition.key), expected) << definition.key << " in container " << container;
    }
  }
  // Near misses of real keys: an empty one, a beginning of "id", another letter case, and "value"
  // and "formula" with a letter more. A lookup that compares only lengths or first letters would
  // let some of them through.
  for (std::string_view other : {"", "i", "ID", "values", "parameterReorders", "formulas", "notes"})
    EXPECT_EQ(FieldNamed(Container::Entry, other), Field::Other) << other;
}

TEST_F(ModelFiles, SettingsAfterTheRootStillGiveTheFormatsOfItsParameters) {
  // Key order means nothing in JSON: a writer that sorts keys puts "root" before "settings".
  const std::string text = R"({"format": "zundrel-model", "root": {"id": "B", "parameters": [
      {"id": "Code", "type": "PartNumberFormattedStringParameter", "value": "PN-123"}]},
      "settings": {"formats": {"PartNumber": {"default": "PN-000", "pattern": "PN-[0-9]{3}"}}}, "version": 1})";
  // The type depends on the format "PartNumber", which the reader meets only after the parameter
  // that uses it. The parameter must still end up with that format, not just load as a plain
  // string.
  Product& product = UseModel(text);
  nlohmann::json code = nlohmann::json::parse(product.ShowParameter("B/Code"));
  EXPECT_EQ(code["type"], "PartNumberFormattedStringParameter");
  EXPECT_EQ(code["value"], "PN-123");
  QORIType_var type;
  ASSERT_EQ(QORIPLMParameter_var(product.Find("B/Code"))->GetType(type), S_OK);
  EXPECT_TRUE(QORICkeType_var(type)->IsaKindOfName("FormattedStringParameter"));

  std::string error;
  // The other half of the rule: postponing the check must not lose it. With settings that come
  // late and hold no such format, the message still points to the type of the entry, not to the
  // settings.
  const std::string unknown = R"({"format": "zundrel-model", "root": {"id": "B", "parameters": [
      {"id": "Code", "type": "SerialFormattedStringParameter"}]}, "settings": {}, "version": 1})";
  EXPECT_EQ(Product::LoadFromText(unknown, "late.zmodel.json", error), nullptr);
  EXPECT_EQ(error, "late.zmodel.json: /root/parameters/0/type: unknown type \"SerialFormattedStringParameter\": "
                   "its format is not among settings.formats");
}

TEST_F(ModelFiles, AnEmptyListOfPublicationsIsAcceptedOnAnyObject) {
  // A generic writer gives every object all its lists; only the root holds publications.
  Product& product = UseModel(R"({"format": "zundrel-model", "version": 1, "root": {"id": "B", "publications": [],
      "children": [{"id": "Arm", "publications": [], "children": [{"id": "Tip", "publications": []}]}]}})");
  // The lists are empty at three depths, and all three objects must survive. A list with an entry
  // on a child object is refused, as the case PublicationsOnAChildObject shows.
  EXPECT_EQ(product.ObjectPaths(), (std::vector<std::string>{"B", "B/Arm", "B/Arm/Tip"}));
}

TEST_F(ModelFiles, ChildrenAndPublicationsAreFoundAmongManyInAnyOrder) {
  std::string parameters;
  std::string publications;
  // Ids run downwards from 999, so file order is the reverse of numeric order and an index sorted
  // by id could not pass for the children's own order. Each publication i targets parameter i / 2,
  // which gives P0 to P499 two names each and the rest none.
  for (int i = 999; i >= 0; --i) {
    parameters += std::string(parameters.empty() ? "" : ",") + R"({"id": "P)" + std::to_string(i) +
                  R"(", "type": "RealParameter", "value": )" + std::to_string(i) + "}";
    publications += std::string(publications.empty() ? "" : ",") + R"({"name": "Pub)" + std::to_string(i) +
                    R"(", "target": "Bracket/P)" + std::to_string(i / 2) + R"("})";
  }
  Product& product = UseModel(R"({"format": "zundrel-model", "version": 1, "root": {"id": "Bracket",
      "parameters": [)" + parameters +
                              R"(], "publications": [)" + publications + "]}}");
  EXPECT_EQ(product.ChildParameterIds("Bracket").front(), "P999") << "the children keep their order";
  // The picks cover both ends and the border between published and unpublished. P499 is the target
  // of Pub999 and Pub998, in that order because the file counts down; P999 has none, since 999 / 2
  // is 499.
  for (int i : {0, 1, 498, 499, 999}) {
    nlohmann::json state = nlohmann::json::parse(product.ShowParameter("Bracket/P" + std::to_string(i)));
    EXPECT_EQ(state["value"], i);
    const nlohmann::json expected =
        i < 500 ? nlohmann::json::array({"Pub" + std::to_string(2 * i + 1), "Pub" + std::to_string(2 * i)})
                : nlohmann::json::array();
    EXPECT_EQ(state["published"], expected) << "the publications of P" << i << ", in their order";
  }
  // One id past the last and one that is just the beginning of all the others: lookup needs the
  // whole id to match.
  EXPECT_EQ(product.Find("Bracket/P1000"), nullptr);
  EXPECT_EQ(product.Find("Bracket/P"), nullptr);
}

TEST_F(ModelFiles, AReorderKeepsEveryChildFoundById) {
  Product& product = UseModel(ModelWith(R"({"id": "A", "type": "RealParameter"}, {"id": "B", "type": "RealParameter"},
      {"id": "C", "type": "RealParameter"})"));
  QORBaseUnknown* root = product.GetRoot();
  // The new order names each child exactly once. The ids are then looked up again, because an
  // index that stored positions would now lead to the wrong child; PathOf shows that the object
  // found is the one asked for.
  ASSERT_EQ(product.SetChildParameterOrder(
                root, {product.Find("Bracket/C"), product.Find("Bracket/A"), product.Find("Bracket/B")}),
            S_OK);
  EXPECT_EQ(product.ChildParameterIds("Bracket"), (std::vector<std::string>{"C", "A", "B"}));
  for (const char* id : {"A", "B", "C"})
    EXPECT_EQ(product.PathOf(product.Find(std::string("Bracket/") + id)), std::string("Bracket/") + id);
}

// The name becomes part of the test's name, so it must be unique in the table and hold letters,
// digits or underscores only, as GoogleTest requires.
struct BadFileCase {
  const char* name;
  std::string text;
  std::string message; // what the message must hold after "bad.zmodel.json"
};

// Wraps the fields of one parameter in braces, which makes it the first of the root's parameters.
// That is why the messages of these cases start at /root/parameters/0.
std::string Entry(const std::string& fields) {
  return ModelWith("{" + fields + "}");
}

class BadModelFileTest : public ::testing::TestWithParam<BadFileCase> {};

// The file name must open the message, while the expected part may stand anywhere after it, so a
// case can give just the beginning of a long message. A text that loads fails at the null check.
TEST_P(BadModelFileTest, IsRefusedWithAMessageNamingTheFileThePlaceAndTheFault) {
  const BadFileCase& c = GetParam();
  std::string error;
  EXPECT_EQ(Product::LoadFromText(c.text, "bad.zmodel.json", error), nullptr);
  EXPECT_EQ(error.rfind("bad.zmodel.json", 0), 0u) << error;
  EXPECT_NE(error.find(c.message), std::string::npos) << error;
}

// Holds no braces, so a case can append further fields after a comma. It is a plain pointer and
// must be made a std::string before a literal can be added to it.
const char* const kLength = R"("id": "Length", "type": "LengthParameter")";

/// Arrays nested past the limit in a field no one reads: refused at the first bracket too deep.
BadFileCase DeeplyNestedNotes() {
  std::string text = Entry(std::string(kLength) + R"(, "notes": )" + std::string(600, '[') + std::string(600, ']'));
  // The document, the root, its parameters and the entry hold the first of the notes' brackets.
  const std::size_t tooDeep = text.find(std::string(600, '[')) + qor::kMaxJsonNesting - 4;
  return {"NestedDeeperThanAnyModel", text,
          ":1:" + std::to_string(tooDeep + 1) + ": nested deeper than 512 arrays and objects"};
}

// Texts that are no JSON are placed by line and column, both counted from 1; faults in the
// contents are placed by a path such as /root/parameters/0/type, with list positions counted from
// 0. For the NUL inside a text, the first line takes 2 bytes and 18 more precede it on the second,
// hence offset 20 and column 19. The text with a NUL after a valid model is built with an explicit
// length of 12, as the literal would otherwise end at its first byte.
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
        // An int is what an Integer's writer takes: a value beyond it could be shown, never written back.
        BadFileCase{"IntegerBeyondTheRange", Entry(R"("id": "Count", "type": "IntegerParameter", "value": 2147483648)"),
                    ": /root/parameters/0/value: must be from -2147483648 to 2147483647 for IntegerParameter"},
        BadFileCase{"IntegerListItemBelowTheRange",
                    Entry(R"("id": "Count", "type": "IntegerParameter", "valueMode": 2, "multiple": [1, -2147483649])"),
                    ": /root/parameters/0/multiple/1: must be from -2147483648 to 2147483647"},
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
        BadFileCase{"DecimalsOfAnUnknownMagnitude", ModelWith("", R"({"decimals": {"Luminosity": 2}})"),
                    ": /settings/decimals/Luminosity: unknown magnitude \"Luminosity\" (known: Length, Angle, "
                    "Mass, Time, Area, Volume, Density, Force, Pressure, Torque, Velocity, Frequency)"},
        BadFileCase{"FormulaOfANavigationInstance",
                    Entry(R"("id": "Ref", "navigationOf": "Bracket/Length", "formula": "1")"),
                    ": /root/parameters/0/formula: a navigation instance has no formula of its own"},
        BadFileCase{"FormulaThatIsNoText", Entry(std::string(kLength) + R"(, "formula": 2)"),
                    ": /root/parameters/0/formula: must be a string"},
        BadFileCase{"NegativeDecimals", ModelWith("", R"({"decimals": {"Length": -1}})"),
                    ": /settings/decimals/Length: must be from 0 to 17"},
        BadFileCase{"BadFormatPattern", ModelWith("", R"({"formats": {"PartNumber": {"pattern": "PN-["}}})"),
                    ": /settings/formats/PartNumber/pattern: pattern is no valid ECMAScript regular expression"},
        BadFileCase{"DisplayBONotAFlag", ModelWith("", R"({"displayBO": "yes"})"),
                    ": /settings/displayBO: must be true or false"},
        // A navigation instance stands for its parameter: what only a parameter holds is refused,
        // whichever comes first in the entry.
        BadFileCase{"NavigationWithAType",
                    ModelWith(std::string("{") + kLength + R"(}, {"id": "Ref", "navigationOf": "Bracket/Length",
                        "type": "LengthParameter"})"),
                    ": /root/parameters/1/type: a navigation instance has no type of its own"},
        BadFileCase{"NavigationWithAValueBeforeItsPath",
                    ModelWith(std::string("{") + kLength + R"(}, {"id": "Ref", "value": 0.5,
                        "navigationOf": "Bracket/Length"})"),
                    ": /root/parameters/1/value: a navigation instance has no value of its own"},
        BadFileCase{"NavigationWithParameters",
                    ModelWith(std::string("{") + kLength + R"(}, {"id": "Ref", "navigationOf": "Bracket/Length",
                        "parameters": [{"id": "X", "type": "RealParameter"}]})"),
                    ": /root/parameters/1/parameters: a navigation instance has no parameters of its own"},
        BadFileCase{"NavigationWithLimits",
                    ModelWith(std::string("{") + kLength + R"(}, {"id": "Ref", "navigationOf": "Bracket/Length",
                        "min": {"value": 0, "mode": 1}})"),
                    ": /root/parameters/1/min: a navigation instance has no min of its own"},
        // Of repeated keys, JSON libraries keep the last: a file that holds any is refused.
        BadFileCase{"RepeatedKeyInAnEntry", Entry(std::string(kLength) + R"(, "title": "A", "title": "B")"),
                    ": /root/parameters/0/title: duplicate key \"title\""},
        BadFileCase{"RepeatedKeyAtTheTop",
                    R"({"format": "zundrel-model", "version": 1, "root": {"id": "B"}, "version": 2})",
                    ": /version: duplicate key \"version\""},
        BadFileCase{"RepeatedKeyInAFieldNoOneReads",
                    Entry(std::string(kLength) + R"(, "notes": [{"by": "A", "by": "B"}])"),
                    ": /root/parameters/0/notes/0/by: duplicate key \"by\""},
        BadFileCase{"RepeatedFormat", ModelWith("", R"({"formats": {"PN": {"default": "A"}, "PN": {"default": "B"}}})"),
                    ": /settings/formats/PN: duplicate key \"PN\""},
        BadFileCase{"RepeatedMagnitude", ModelWith("", R"({"decimals": {"Length": 2, "Length": 3}})"),
                    ": /settings/decimals/Length: duplicate key \"Length\""},
        // Line ends are LF, CR LF or a lone CR.
        BadFileCase{"TrailingCommaOnLineThreeOfCarriageReturns",
                    "{\r  \"format\": \"zundrel-model\",\r  \"version\": 1,\r}", ":4:1: not valid JSON"},
        BadFileCase{"TrailingCommaOnLineThreeOfCarriageReturnsAndLineFeeds",
                    "{\r\n  \"format\": \"zundrel-model\",\r\n  \"version\": 1,\r\n}", ":4:1: not valid JSON"},
        // A NUL byte ends the text for the JSON library: a valid model before it would be taken whole.
        BadFileCase{"NulAfterAValidModel", ModelWith("") + std::string("\0{\"more\": 1}", 12),
                    ":1:" + std::to_string(ModelWith("").size() + 1) + ": not valid JSON (a NUL byte at offset " +
                        std::to_string(ModelWith("").size()) + ")"},
        BadFileCase{"NulInsideAText", "{\n\"format\": \"zundrel" + std::string(1, '\0') + "model\"}",
                    ":2:19: not valid JSON (a NUL byte at offset 20)"},
        DeeplyNestedNotes()),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ModelFileOnDisk, ABadFileIsNamedWithItsLine) {
  std::string error;
  std::filesystem::path file = kData / "missing-comma.zmodel.json";
  EXPECT_EQ(Product::Load(file, error), nullptr);
  EXPECT_EQ(error.rfind(file.string() + ":4:", 0), 0u) << error;
}

/// A file is read a mebibyte at a time: tokens that run from one piece into the next, and a text
/// longer than a piece, read as they do from memory, and a fault far into the file is placed as
/// it is there.
TEST_F(ModelFiles, AFileReadInPiecesLoadsAndIsRefusedAsTheSameTextInMemory) {
  // Titles long enough that the ends of the pieces fall inside them.
  const auto entries = [](const std::string& prefix, int count) {
    // Every entry ends with a comma and a space, so another entry must follow the returned text.
    // The number is written behind "0." and scaled: entry 12 gets 0.12e-3. The titles mix escaped
    // letters, a surrogate pair and a raw accented letter, so that a piece can also end inside one
    // of these.
    std::string text;
    for (int i = 0; i < count; ++i) {
      text += R"({"id": ")" + prefix + std::to_string(i) + R"(", "type": "RealParameter", "title": ")" +
              std::string(900, 't') + R"(\u00e9t\u00e9 \ud83d\ude00 é", "value": 0.)" + std::to_string(i) + R"(e-3}, )";
    }
    return text;
  };
  // The text longer than a piece grows the buffer, which the many pieces after it reuse.
  const std::string longText =
      R"({"id": "Long", "type": "StringParameter", "value": ")" + std::string(3 << 19, 'x') + R"("})";
  const std::string good = ModelWith(entries("A", 1000) + longText + ", " + entries("B", 3000) +
                                     R"({"id": "Last", "type": "StringParameter", "value": "x"})");
  std::string bad = good;
  // A stray letter three characters before the end leaves over four mebibytes of valid text ahead
  // of the fault, so its column can be right only if the count runs on from piece to piece.
  bad.insert(bad.size() - 3, " x");
  ASSERT_GT(good.size(), std::size_t{4} << 20);
  const ScratchFolder folder;
  // The cast gives both pointers the same type, which the braced list needs in order to be
  // deduced. Comparing the pointer with &good then tells which result to expect.
  for (const std::string* text : {&good, static_cast<const std::string*>(&bad)}) {
    const std::filesystem::path file = folder.Path() / "pieces.zmodel.json";
    // The temporary stream is closed at the end of this statement, so the bytes are all in the
    // file before it is loaded. The second round overwrites the first.
    std::ofstream(file, std::ios::binary) << *text;
    std::string fromFileError;
    std::string fromMemoryError;
    const std::unique_ptr<Product> fromFile = Product::Load(file, fromFileError);
    // The file's own path is given as the name, so that the two error messages can be compared
    // whole.
    const std::unique_ptr<Product> fromMemory = Product::LoadFromText(*text, file.string(), fromMemoryError);
    ASSERT_EQ(fromFile != nullptr, text == &good) << fromFileError;
    ASSERT_EQ(fromMemory != nullptr, text == &good) << fromMemoryError;
    if (fromFile) {
      EXPECT_EQ(fromFile->ToText(), fromMemory->ToText());
      EXPECT_EQ(States(*fromFile), States(*fromMemory));
    } else {
      EXPECT_EQ(fromFileError, fromMemoryError);
      EXPECT_EQ(fromFileError.rfind(file.string() + ":1:", 0), 0u) << fromFileError;
      EXPECT_NE(fromFileError.find(": not valid JSON (syntax error"), std::string::npos) << fromFileError;
    }
  }
}

TEST(ModelFileOnDisk, AMissingFileOrAFolderIsNamed) {
  std::string error;
  EXPECT_EQ(Product::Load(kData / "no-such.zmodel.json", error), nullptr);
  EXPECT_NE(error.find("no-such.zmodel.json: cannot read"), std::string::npos) << error;
  // A folder can be opened on some systems and fails only when read, so it is tried apart from the
  // missing file; both must end in the same "cannot read" message.
  EXPECT_EQ(Product::Load(kData, error), nullptr);
  EXPECT_EQ(error.rfind(kData.string() + ": cannot read", 0), 0u) << error;
}

class AtomicSave : public qor::testing::SessionFixture {
protected:
  void SetUp() override {
    // The base sets up the session first, and the sample is loaded within it. If loading fails,
    // the ASSERT keeps the test body from running, so the tests can use the sample without
    // checking it.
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
  // Guards the setup: a sample of 512 bytes or fewer would be saved under the limit, and the test
  // would then prove nothing.
  ASSERT_GT(_sample->ToText().size(), 512u);

  // The system refuses to let any file grow past 512 bytes: the write stops part of the way.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Writing past the limit raises SIGXFSZ, whose default action ends the process. With the signal
  // ignored, the write fails with an error that Save can report.
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  // Starting from a copy keeps the hard limit as it was; only the soft one is lowered, which a
  // process may raise again without privileges.
  struct rlimit small = saved;
  small.rlim_cur = 512;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string error;
  // The result is kept and checked later, because the limit holds for the whole process: nothing
  // may return or write to other files before it is restored.
  bool saved_ok = _sample->Save(file, error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);

  EXPECT_FALSE(saved_ok);
  // The message names the step that failed, which shows that the save got as far as writing and
  // was not stopped when creating its temporary file.
  EXPECT_EQ(error.rfind(file.string() + ": cannot save (writing: ", 0), 0u) << error;
  EXPECT_EQ(ReadFile(file), old);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"bracket.zmodel.json"}) << "the temporary file is removed";
}

/// A large product is written to the file (or a stream) a piece at a time: the file is the text
/// byte for byte, and a write refused after the first pieces still leaves the old file whole.
TEST_F(AtomicSave, ALargeProductIsSavedAndWrittenInPiecesWholeOrNotAtAll) {
  std::string entries;
  // Each entry has a title of 1000 equal letters that change from one entry to the next, so a
  // piece lost, repeated or swapped changes the text. 4000 titles make about 4 million bytes, well
  // above the 3,145,728 asserted below.
  for (int i = 0; i < 4000; ++i) {
    entries += (i ? ", " : "") + std::string(R"({"id": "P)") + std::to_string(i) +
               R"(", "type": "LengthParameter", "title": ")" + std::string(1000, 'a' + i % 26) + R"(", "value": 0.)" +
               std::to_string(i) + "}";
  }
  std::string error;
  const std::unique_ptr<Product> large = Product::LoadFromText(ModelWith(entries), "large.zmodel.json", error);
  ASSERT_TRUE(large) << error;
  const std::string text = large->ToText();
  ASSERT_GT(text.size(), std::size_t{3} << 20);
  ScratchFolder folder;
  const std::filesystem::path file = folder.Path() / "large.zmodel.json";
  ASSERT_TRUE(large->Save(file, error)) << error;
  EXPECT_EQ(ReadFile(file), text);
  std::ostringstream written;
  // Saving and writing to a stream are compared with the same ToText result, so all three ways out
  // must agree byte for byte.
  EXPECT_TRUE(large->WriteText(written));
  EXPECT_EQ(written.str(), text);
  std::ostringstream failing;
  // The stream is broken before the first byte, which checks that its state reaches the return
  // value.
  failing.setstate(std::ios::badbit);
  EXPECT_FALSE(large->WriteText(failing)) << "a stream that fails stops the writing";

  const std::string old = ModelWith(R"({"id": "Length", "type": "LengthParameter", "value": 0.1})");
  std::ofstream(file, std::ios::trunc) << old;
  // A file may grow to two pieces and a half: the third piece is refused.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
  struct rlimit small = saved;
  // 5 << 19 is 2,621,440 bytes, less than the text's size asserted above. At least two whole
  // pieces are written before the refusal, unlike in the test with 512 bytes.
  small.rlim_cur = 5 << 19;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool savedOk = large->Save(file, error);
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previousHandler);
  EXPECT_FALSE(savedOk);
  EXPECT_EQ(error.rfind(file.string() + ": cannot save (writing: ", 0), 0u) << error;
  // The short old text must still be there although more than two mebibytes were written, which
  // shows that they went to another file than the target.
  EXPECT_EQ(ReadFile(file), old);
  EXPECT_EQ(folder.Names(), std::vector<std::string>{"large.zmodel.json"}) << "the temporary file is removed";
}

TEST_F(AtomicSave, ASaveIntoAMissingFolderIsReportedAndWritesNothing) {
  ScratchFolder folder;
  std::filesystem::path file = folder.Path() / "missing" / "bracket.zmodel.json";
  std::string error;
  EXPECT_FALSE(_sample->Save(file, error));
  // The failing step differs from that of the size limit: here no temporary file can be created,
  // since its folder does not exist.
  EXPECT_EQ(error.rfind(file.string() + ": cannot save (creating a temporary file: ", 0), 0u) << error;
  // The folder must stay empty, so Save may not create the missing folder on its own either.
  EXPECT_TRUE(folder.Names().empty());
}

TEST_F(AtomicSave, ReplacesTheOldFileAndKeepsItsPermissions) {
  ScratchFolder folder;
  std::filesystem::path file = folder.Path() / "bracket.zmodel.json";
  std::ofstream(file) << "old";
  // Read and write for the owner alone differs from what a new file gets under a common umask such
  // as 022, so the check below notices a replacement that came with default permissions.
  std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  std::string error;
  ASSERT_TRUE(_sample->Save(file, error)) << error;
  EXPECT_EQ(ReadFile(file), _sample->ToText());
  // The mask leaves the read, write and execute bits of owner, group and others, so special bits
  // such as set-user-ID do not affect the comparison.
  EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

} // namespace
