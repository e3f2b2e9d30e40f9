// Every writer of a parameter: recorded once as a Write fact and applied for real.
//
// A read afterwards holds what was written, or for a refused write what was there before.
#include "ParameterTestSupport.h"

#include "ObjectModel/QORClassDefinition.h"
#include "Parameters/QORParameterServices.h"
#include "Parameters/QORPublications.h"

#include <cmath>
#include <functional>

namespace {

using qor::testing::ModelWith;

// Entries without the enclosing array brackets, since ModelWith puts them into its own
// "parameters" array. The cases lean on what is left out here as much as on what is given: Length
// has no tolerances, limits or lists, and Factor has no precisions, so a read after a refused
// write can expect a failure. Changing an entry therefore means checking the cases that name its
// id.
const char* const kParameters = R"(
  {"id": "Length", "type": "LengthParameter", "value": 0.02, "displayUnit": "mm"},
  {"id": "Count", "type": "IntegerParameter", "value": 3},
  {"id": "Factor", "type": "RealParameter", "value": 1.5},
  {"id": "Material", "type": "StringParameter", "value": "Steel"},
  {"id": "Gap", "type": "LengthParameter", "value": 0.01, "displayUnit": "mm",
   "tolerances": {"min": 0.1, "max": 0.2, "percent": false}, "precisions": {"min": 1, "max": 2, "percent": true}},
  {"id": "Far", "type": "LengthParameter", "value": 1000, "displayUnit": "km",
   "tolerances": {"min": 1, "max": 1e306, "percent": false}})";

// Builds a volatile list of string items, so a unit can travel with the number, as in "10mm". The
// parameter being written decides what such a text means: a Length reads it as a measure, a String
// keeps it as it stands.
QORIList_var TextList(const std::vector<std::string>& texts) {
  QORIVolatileFactory_var factory = QORCkeGlobalFunctions::GetVolatileFactory();
  QORIList_var list(factory->CreateList("List1"));
  for (const std::string& text : texts)
    list->AddValue(0, QORIValue_var(factory->CreateString("Item", text)));
  return list;
}

// Reads the value as a number in MKS, so 20 mm comes back as 0.02 whatever the display unit is. A
// missing value gives NAN, which equals nothing, itself included, so a comparison in the caller
// fails too. EXPECT is used because ASSERT needs a function returning void.
double Value(QORIPLMParameter& parameter) {
  QORIValue_var value;
  EXPECT_EQ(parameter.GetValue(value), S_OK);
  return value ? value->ValueAsReal() : NAN;
}

// Gives the value as display text. For a Length this is the MKS number with its unit, such as
// "0.0125m", although the parameter displays in mm.
std::string ValueText(QORIPLMParameter& parameter) {
  QORIValue_var value;
  EXPECT_EQ(parameter.GetValue(value), S_OK);
  return value ? value->ValueAsText().Utf8() : "";
}

// Collects the items as numbers through GetReal. A null list gives an empty vector, so a
// comparison with expected items fails instead of crashing.
std::vector<double> Reals(const QORIList_var& list) {
  std::vector<double> reals;
  // List positions run from 1 to Size() inclusive.
  for (int i = 1; list && i <= list->Size(); ++i) {
    QORIValue_var item;
    // Starts as NAN so that an item whose number was not delivered cannot match an expected one.
    double real = NAN;
    list->GetItem(i, item);
    item->GetReal(real);
    reals.push_back(real);
  }
  return reals;
}

// Collects the items through GetText, the same method a list write takes its texts from. For
// lengths this is the bare MKS number: an item written as "10mm" reads back as "0.01", without the
// unit that ValueText shows for a parameter's value.
std::vector<std::string> Texts(const QORIList_var& list) {
  std::vector<std::string> texts;
  for (int i = 1; list && i <= list->Size(); ++i) {
    QORIValue_var item;
    QORUnicodeString text;
    list->GetItem(i, item);
    item->GetText(text);
    texts.push_back(text.Utf8());
  }
  return texts;
}

// One row of the table below: a write, the fact it must leave behind and the state it must leave
// the parameter in.
struct WriteCase {
  const char* name;
  const char* parameter; // id under Bracket
  // Makes exactly one writer call and returns its result, since the test demands exactly one Write
  // fact.
  std::function<HRESULT(QORIPLMParameter&)> write;
  const char* operation;
  // The arguments as the fact holds them, in text form: 0.05 as "0.05", false as "false", and a
  // list as one text per item. They show what the caller passed, even when the write is refused or
  // stores something else.
  std::vector<std::string> arguments;
  bool succeeds;
  // Runs after refused writes too, where it checks that the earlier state is still there. An
  // ASSERT inside it leaves just this function.
  std::function<void(QORIPLMParameter&)> readBack;
};

class ParameterWriteTest : public qor::testing::SessionFixture, public ::testing::WithParamInterface<WriteCase> {
protected:
  // Finds a parameter by its path in the current product, so UseModel has to come first. Callers
  // check the handle before using it.
  QORIPLMParameter_var Parameter(const std::string& id) {
    return QORIPLMParameter_var(product().Find("Bracket/" + id));
  }
};

// Runs once per row of kWriteCases, with a freshly loaded model each time, so a row cannot see
// what another one wrote.
TEST_P(ParameterWriteTest, IsRecordedOnceAndReadsBack) {
  const WriteCase& c = GetParam();
  UseModel(ModelWith(kParameters));
  QORIPLMParameter_var parameter = Parameter(c.parameter);
  ASSERT_TRUE(parameter);
  // Starts the count here, so that the facts examined below belong to the write under test alone.
  ForgetWrites();

  HRESULT result = c.write(*parameter);

  EXPECT_EQ(SUCCEEDED(result), c.succeeds);
  std::vector<qor::Fact> writes = Writes();
  // Has to be an ASSERT: the lines after it index writes[0], which does not exist when nothing was
  // recorded.
  ASSERT_EQ(writes.size(), 1u);
  EXPECT_EQ(writes[0].path, std::string("Bracket/") + c.parameter);
  EXPECT_EQ(writes[0].operation, c.operation);
  EXPECT_EQ(writes[0].arguments, c.arguments);
  // The fact must carry the very HRESULT the caller received, not just agree on success or
  // failure.
  EXPECT_EQ(writes[0].result, result);
  c.readBack(*parameter);
}

// Rows come in pairs where it helps: a write that is taken, then the nearest one that is refused.
// For Count, 2147483648 is one more than the largest 32-bit int, 2147483647, so the write fails
// and 3 stays; -0.0 is taken, but recorded as "0" and stored without its sign. On the String
// parameter "12mm" stays a text, on the Length "2" without a unit means 2 m, and on the Real "3mm"
// is refused because a Real has no unit.
const WriteCase kWriteCases[] = {
    {"SetTitle",
     "Length",
     [](QORIPLMParameter& p) { return p.SetTitle("Overall length"); },
     "SetTitle",
     {"Overall length"},
     true,
     [](QORIPLMParameter& p) {
       QORUnicodeString text;
       p.GetTitle(text);
       EXPECT_EQ(text.Utf8(), "Overall length");
     }},
    {"SetRole",
     "Length",
     [](QORIPLMParameter& p) { return p.SetRole("OverallLength"); },
     "SetRole",
     {"OverallLength"},
     true,
     [](QORIPLMParameter& p) {
       QORUnicodeString text;
       p.GetRole(text);
       EXPECT_EQ(text.Utf8(), "OverallLength");
     }},
    {"SetDescription",
     "Length",
     [](QORIPLMParameter& p) { return p.SetDescription("Base plate"); },
     "SetDescription",
     {"Base plate"},
     true,
     [](QORIPLMParameter& p) {
       QORUnicodeString text;
       p.GetDescription(text);
       EXPECT_EQ(text.Utf8(), "Base plate");
     }},
    {"SetDisplayUnitSymbolOfTheMagnitude",
     "Length",
     [](QORIPLMParameter& p) { return p.SetDisplayUnitSymbol("in"); },
     "SetDisplayUnitSymbol",
     {"in"},
     true,
     [](QORIPLMParameter& p) {
       QORUnicodeString text;
       p.GetDisplayUnitSymbol(text);
       EXPECT_EQ(text.Utf8(), "in");
     }},
    // Tolerances and precisions are stored in the display unit: they go along with it.
    {"SetDisplayUnitSymbolConvertsAbsoluteSpreads",
     "Gap",
     [](QORIPLMParameter& p) { return p.SetDisplayUnitSymbol("cm"); },
     "SetDisplayUnitSymbol",
     {"cm"},
     true,
     [](QORIPLMParameter& p) {
       // The same spread in the new unit: 0.1 mm is 0.01 cm and 0.2 mm is 0.02 cm. The comparison
       // allows for rounding in the conversion.
       double min = 0, max = 0;
       // Starts as the opposite of the expected answer, so the check below proves that the reader
       // wrote it.
       bool percent = true;
       ASSERT_EQ(p.GetTolerances(min, max, percent), S_OK);
       EXPECT_DOUBLE_EQ(min, 0.01);
       EXPECT_DOUBLE_EQ(max, 0.02);
       EXPECT_FALSE(percent);
       ASSERT_EQ(p.GetPrecisions(min, max, percent), S_OK);
       // The precisions of Gap are percentages, which do not depend on a unit, so 1 and 2 must
       // come through unconverted.
       EXPECT_EQ(min, 1);
       EXPECT_EQ(max, 2);
       EXPECT_TRUE(percent);
     }},
    {"SetDisplayUnitSymbolEmptyIsTheDefaultUnit",
     "Gap",
     [](QORIPLMParameter& p) { return p.SetDisplayUnitSymbol(""); },
     "SetDisplayUnitSymbol",
     {""},
     true,
     [](QORIPLMParameter& p) {
       double min = 0, max = 0;
       bool percent = true;
       ASSERT_EQ(p.GetTolerances(min, max, percent), S_OK);
       // Compared exactly: the numbers given in mm stay as they are when the symbol is cleared, so
       // the default unit of a length measures the same as mm here.
       EXPECT_EQ(min, 0.1);
       EXPECT_EQ(max, 0.2);
       QORUnicodeString text;
       p.GetDisplayUnitSymbol(text);
       // The symbol is stored as empty and reads back so; it is not replaced by the name of the
       // default unit.
       EXPECT_TRUE(text.IsEmpty());
     }},
    {"SetDisplayUnitSymbolTooSmallForTheTolerances",
     "Far",
     [](QORIPLMParameter& p) { return p.SetDisplayUnitSymbol("mm"); },
     "SetDisplayUnitSymbol",
     {"mm"},
     false,
     [](QORIPLMParameter& p) {
       // One km is 1e6 mm, so the upper tolerance would become 1e306 * 1e6 = 1e312, beyond the
       // largest double of about 1.8e308. The lower one would fit as 1e6, yet it stays 1 as well:
       // the unit and both bounds change together or not at all.
       double min = 0, max = 0;
       bool percent = true;
       ASSERT_EQ(p.GetTolerances(min, max, percent), S_OK);
       EXPECT_EQ(min, 1);
       EXPECT_EQ(max, 1e306);
       QORUnicodeString text;
       p.GetDisplayUnitSymbol(text);
       EXPECT_EQ(text.Utf8(), "km");
     }},
    {"SetDisplayUnitSymbolOfAnotherMagnitude",
     "Length",
     [](QORIPLMParameter& p) { return p.SetDisplayUnitSymbol("deg"); },
     "SetDisplayUnitSymbol",
     {"deg"},
     false,
     [](QORIPLMParameter& p) {
       // An angle unit does not fit a length, so the unit from the model file is still in place.
       QORUnicodeString text;
       p.GetDisplayUnitSymbol(text);
       EXPECT_EQ(text.Utf8(), "mm");
     }},
    {"SetDisplayUnitSymbolWithoutMagnitude",
     "Factor",
     [](QORIPLMParameter& p) { return p.SetDisplayUnitSymbol("mm"); },
     "SetDisplayUnitSymbol",
     {"mm"},
     false,
     [](QORIPLMParameter& p) {
       // A Real has no magnitude and so accepts no unit, not even a known one; its symbol was
       // empty before and stays empty.
       QORUnicodeString text;
       p.GetDisplayUnitSymbol(text);
       EXPECT_TRUE(text.IsEmpty());
     }},
    {"SetLimitsIgnoresTheValue",
     "Length",
     [](QORIPLMParameter& p) { return p.SetLimits(0.05, 1, 0.1, 2); },
     "SetLimits",
     {"0.05", "1", "0.1", "2"},
     true,
     [](QORIPLMParameter& p) {
       // The value of Length is 0.02, below the new minimum of 0.05, and the write still succeeds:
       // limits are not checked against the value already held.
       double min = 0, max = 0;
       int minMode = 0, maxMode = 0;
       p.GetLimits(min, minMode, max, maxMode);
       EXPECT_EQ(min, 0.05);
       EXPECT_EQ(minMode, 1);
       EXPECT_EQ(max, 0.1);
       EXPECT_EQ(maxMode, 2);
     }},
    {"SetLimitsStoredThreeReadsAsIncluded",
     "Length",
     [](QORIPLMParameter& p) { return p.SetLimits(0.01, 3, 0, 0); },
     "SetLimits",
     {"0.01", "3", "0", "0"},
     true,
     [](QORIPLMParameter& p) {
       // Mode 3 is recorded as given but reads back as 1. The maximum of 0 lies below the minimum
       // of 0.01 without being a contradiction, because its mode 0 means that there is no upper
       // limit.
       double min = 0, max = 0;
       int minMode = 0, maxMode = 0;
       p.GetLimits(min, minMode, max, maxMode);
       EXPECT_EQ(minMode, 1);
     }},
    {"SetLimitsContradicting",
     "Length",
     [](QORIPLMParameter& p) { return p.SetLimits(0.05, 1, 0.05, 2); },
     "SetLimits",
     {"0.05", "1", "0.05", "2"},
     false,
     [](QORIPLMParameter& p) {
       // No value can be at least 0.05 and, with mode 2 shutting out the bound itself, also below
       // 0.05, so the pair is refused.
       double min = 1, max = 1;
       // Both modes start at 1, so reading 0 proves that the reader filled them in and that no
       // limit was kept from the refused pair.
       int minMode = 1, maxMode = 1;
       p.GetLimits(min, minMode, max, maxMode);
       EXPECT_EQ(minMode, 0);
       EXPECT_EQ(maxMode, 0);
     }},
    {"SetStringValue",
     "Material",
     [](QORIPLMParameter& p) { return p.SetStringValue("Aluminium 5754"); },
     "SetStringValue",
     {"Aluminium 5754"},
     true,
     [](QORIPLMParameter& p) { EXPECT_EQ(ValueText(p), "Aluminium 5754"); }},
    {"SetStringValueOnALength",
     "Length",
     [](QORIPLMParameter& p) { return p.SetStringValue("12mm"); },
     "SetStringValue",
     {"12mm"},
     false,
     [](QORIPLMParameter& p) { EXPECT_EQ(Value(p), 0.02); }},
    {"SetRealValue",
     "Factor",
     [](QORIPLMParameter& p) { return p.SetRealValue(2.25); },
     "SetRealValue",
     {"2.25"},
     true,
     [](QORIPLMParameter& p) { EXPECT_EQ(ValueText(p), "2.25"); }},
    {"SetRealValueNotFinite",
     "Factor",
     [](QORIPLMParameter& p) { return p.SetRealValue(INFINITY); },
     "SetRealValue",
     {"inf"},
     false,
     [](QORIPLMParameter& p) { EXPECT_EQ(Value(p), 1.5); }},
    {"SetRealValueFractionOnAnInteger",
     "Count",
     [](QORIPLMParameter& p) { return p.SetRealValue(2.5); },
     "SetRealValue",
     {"2.5"},
     false,
     [](QORIPLMParameter& p) { EXPECT_EQ(Value(p), 3); }},
    {"SetRealValueOnALengthIsMKS",
     "Length",
     [](QORIPLMParameter& p) { return p.SetRealValue(0.0125); },
     "SetRealValue",
     {"0.0125"},
     true,
     [](QORIPLMParameter& p) { EXPECT_EQ(ValueText(p), "0.0125m"); }},
    {"SetIntegerValue",
     "Count",
     [](QORIPLMParameter& p) { return p.SetIntegerValue(-7); },
     "SetIntegerValue",
     {"-7"},
     true,
     [](QORIPLMParameter& p) { EXPECT_EQ(ValueText(p), "-7"); }},
    {"SetIntegerValueOnAString",
     "Material",
     [](QORIPLMParameter& p) { return p.SetIntegerValue(7); },
     "SetIntegerValue",
     {"7"},
     false,
     [](QORIPLMParameter& p) { EXPECT_EQ(ValueText(p), "Steel"); }},
    {"SetValueFromTextWithItsUnit",
     "Length",
     [](QORIPLMParameter& p) { return p.SetValueFromText("1in"); },
     "SetValueFromText",
     {"1in"},
     true,
     [](QORIPLMParameter& p) { EXPECT_DOUBLE_EQ(Value(p), 0.0254); }},
    {"SetValueFromTextWithoutUnitIsMKS",
     "Length",
     [](QORIPLMParameter& p) { return p.SetValueFromText("2"); },
     "SetValueFromText",
     {"2"},
     true,
     [](QORIPLMParameter& p) { EXPECT_EQ(Value(p), 2.0); }},
    // An Integer holds what SetIntegerValue can give back: an int, which has no -0.
    {"SetValueFromTextBeyondTheIntegerRange",
     "Count",
     [](QORIPLMParameter& p) { return p.SetValueFromText("2147483648"); },
     "SetValueFromText",
     {"2147483648"},
     false,
     [](QORIPLMParameter& p) { EXPECT_EQ(Value(p), 3); }},
    {"SetRealValueNegativeZeroOnAnInteger",
     "Count",
     [](QORIPLMParameter& p) { return p.SetRealValue(-0.0); },
     "SetRealValue",
     {"0"},
     true,
     [](QORIPLMParameter& p) { EXPECT_FALSE(std::signbit(Value(p))); }},
    {"SetValueFromTextUnitOfAnotherMagnitude",
     "Length",
     [](QORIPLMParameter& p) { return p.SetValueFromText("90deg"); },
     "SetValueFromText",
     {"90deg"},
     false,
     [](QORIPLMParameter& p) { EXPECT_EQ(Value(p), 0.02); }},
    {"SetValueFromTextUnreadable",
     "Length",
     [](QORIPLMParameter& p) { return p.SetValueFromText("twelve"); },
     "SetValueFromText",
     {"twelve"},
     false,
     [](QORIPLMParameter& p) { EXPECT_EQ(Value(p), 0.02); }},
    {"SetValueFromTextUnitOnAReal",
     "Factor",
     [](QORIPLMParameter& p) { return p.SetValueFromText("3mm"); },
     "SetValueFromText",
     {"3mm"},
     false,
     [](QORIPLMParameter& p) { EXPECT_EQ(Value(p), 1.5); }},
    {"SetValueFromTextFractionOnAnInteger",
     "Count",
     [](QORIPLMParameter& p) { return p.SetValueFromText("7.5"); },
     "SetValueFromText",
     {"7.5"},
     false,
     [](QORIPLMParameter& p) { EXPECT_EQ(Value(p), 3); }},
    {"SetValueFromTextOnAStringKeepsTheText",
     "Material",
     [](QORIPLMParameter& p) { return p.SetValueFromText("12mm"); },
     "SetValueFromText",
     {"12mm"},
     true,
     [](QORIPLMParameter& p) { EXPECT_EQ(ValueText(p), "12mm"); }},
    {"RemoveValue",
     "Length",
     [](QORIPLMParameter& p) { return p.RemoveValue(); },
     "RemoveValue",
     {},
     true,
     [](QORIPLMParameter& p) {
       // Without a value the read fails and the handle stays null; callers have to expect this
       // instead of a zero.
       QORIValue_var value;
       EXPECT_LT(p.GetValue(value), 0);
       EXPECT_FALSE(value);
     }},
    {"SetMultipleValuesHonoursItemUnits",
     "Length",
     [](QORIPLMParameter& p) {
       // One item with a unit of the display system, one without and one in inches, to show that
       // the unit is settled item by item: 10mm gives 0.01, a bare 0.02 is taken as metres and 1in
       // gives 0.0254.
       return p.SetMultipleValues(TextList({"10mm", "0.02", "1in"}));
     },
     "SetMultipleValues",
     {"10mm", "0.02", "1in"},
     true,
     [](QORIPLMParameter& p) {
       QORIList_var list;
       ASSERT_EQ(p.GetMultipleValues(list), S_OK);
       EXPECT_EQ(Reals(list), (std::vector<double>{0.01, 0.02, 0.0254}));
       EXPECT_EQ(Texts(list), (std::vector<std::string>{"0.01", "0.02", "0.0254"}));
     }},
    {"SetMultipleValuesOneUnreadableItem",
     "Length",
     [](QORIPLMParameter& p) {
       // The first item is fine by itself; the angle in the second refuses the list as a whole, so
       // 0.01 must not be stored either.
       return p.SetMultipleValues(TextList({"10mm", "90deg"}));
     },
     "SetMultipleValues",
     {"10mm", "90deg"},
     false,
     [](QORIPLMParameter& p) {
       QORIList_var list;
       EXPECT_LT(p.GetMultipleValues(list), 0) << "the old list (none) stays";
     }},
    {"SetMultipleValuesNullList",
     "Length",
     [](QORIPLMParameter& p) { return p.SetMultipleValues(nullptr); },
     "SetMultipleValues",
     {},
     false,
     [](QORIPLMParameter&) {}},
    {"SetAuthorizedValuesOfIntegers",
     "Count",
     [](QORIPLMParameter& p) {
       return p.SetAuthorizedValues(TextList({"2", "4", "6"}));
     },
     "SetAuthorizedValues",
     {"2", "4", "6"},
     true,
     [](QORIPLMParameter& p) {
       // The texts were turned into integers and back, and come out as "2", not as "2.0".
       QORIList_var list;
       ASSERT_EQ(p.GetAuthorizedValues(list), S_OK);
       EXPECT_EQ(Texts(list), (std::vector<std::string>{"2", "4", "6"}));
     }},
    {"SetAuthorizedValuesOfTexts",
     "Material",
     [](QORIPLMParameter& p) {
       return p.SetAuthorizedValues(TextList({"Steel", "12 mm"}));
     },
     "SetAuthorizedValues",
     {"Steel", "12 mm"},
     true,
     [](QORIPLMParameter& p) {
       // On a String parameter an item that looks like a measure is kept letter for letter,
       // including its blank.
       QORIList_var list;
       ASSERT_EQ(p.GetAuthorizedValues(list), S_OK);
       EXPECT_EQ(Texts(list), (std::vector<std::string>{"Steel", "12 mm"}));
     }},
    {"SetAuthorizedValuesEmptyRemovesTheList",
     "Length",
     [](QORIPLMParameter& p) { return p.SetAuthorizedValues(TextList({})); },
     "SetAuthorizedValues",
     {},
     true,
     [](QORIPLMParameter& p) {
       // A list without items is a valid write, unlike the null list above, which is refused,
       // though both are recorded without arguments. Afterwards the read fails; it does not hand
       // out a list of size 0.
       QORIList_var list;
       EXPECT_LT(p.GetAuthorizedValues(list), 0);
     }},
    {"SetToleranceMin",
     "Length",
     [](QORIPLMParameter& p) { return p.SetToleranceMin(0.1, false); },
     "SetToleranceMin",
     {"0.1", "false"},
     true,
     [](QORIPLMParameter& p) {
       // The maximum starts at 1, so that the 0 expected below must have come from the reader.
       // Setting one bound is enough for the tolerances to exist.
       double min = 0, max = 1;
       bool percent = true;
       ASSERT_EQ(p.GetTolerances(min, max, percent), S_OK);
       EXPECT_EQ(min, 0.1);
       EXPECT_EQ(max, 0.0) << "the other bound is 0 until set";
       EXPECT_FALSE(percent);
     }},
    {"SetToleranceMax",
     "Length",
     [](QORIPLMParameter& p) { return p.SetToleranceMax(2, true); },
     "SetToleranceMax",
     {"2", "true"},
     true,
     [](QORIPLMParameter& p) {
       double min = 1, max = 0;
       bool percent = false;
       ASSERT_EQ(p.GetTolerances(min, max, percent), S_OK);
       EXPECT_EQ(max, 2.0);
       EXPECT_TRUE(percent);
     }},
    {"RemoveTolerances",
     "Length",
     [](QORIPLMParameter& p) { return p.RemoveTolerances(); },
     "RemoveTolerances",
     {},
     true,
     [](QORIPLMParameter& p) {
       // Length has no tolerances in the model, so this also shows that removing what is not there
       // counts as success.
       double min = 0, max = 0;
       bool percent = false;
       EXPECT_LT(p.GetTolerances(min, max, percent), 0);
     }},
    {"SetPrecisionMin",
     "Factor",
     [](QORIPLMParameter& p) { return p.SetPrecisionMin(0.5, true); },
     "SetPrecisionMin",
     {"0.5", "true"},
     true,
     [](QORIPLMParameter& p) {
       // Precisions work on a parameter without a unit too: the 0.5 is a percentage here.
       double min = 0, max = 1;
       bool percent = false;
       ASSERT_EQ(p.GetPrecisions(min, max, percent), S_OK);
       EXPECT_EQ(min, 0.5);
       EXPECT_TRUE(percent);
     }},
    {"SetPrecisionMaxNotFinite",
     "Factor",
     [](QORIPLMParameter& p) { return p.SetPrecisionMax(NAN, false); },
     "SetPrecisionMax",
     {"nan", "false"},
     false,
     [](QORIPLMParameter& p) {
       // The refused NaN must not leave half-made precisions behind, so reading them still fails
       // as it did before the write.
       double min = 0, max = 0;
       bool percent = false;
       EXPECT_LT(p.GetPrecisions(min, max, percent), 0);
     }},
    {"RemovePrecisions",
     "Factor",
     [](QORIPLMParameter& p) { return p.RemovePrecisions(); },
     "RemovePrecisions",
     {},
     true,
     [](QORIPLMParameter& p) {
       double min = 0, max = 0;
       bool percent = false;
       EXPECT_LT(p.GetPrecisions(min, max, percent), 0);
     }},
};

// Takes each row's `name` as the last part of the test name. GoogleTest requires these names to be
// unique and free of blanks and punctuation, so a new row has to follow that.
INSTANTIATE_TEST_SUITE_P(Writers, ParameterWriteTest, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ParameterLists : public qor::testing::SessionFixture {};

// A refused list write is all or nothing against a list that already exists, where the table's row
// starts from none.
TEST_F(ParameterLists, AFailedListWriteKeepsTheOldList) {
  UseModel(ModelWith(R"({"id": "Width", "type": "LengthParameter", "authorized": [0.01, 0.02]})"));
  QORIPLMParameter_var width(product().Find("Bracket/Width"));
  // 30mm alone would be accepted as 0.03; the mass in the second item is what refuses the write.
  EXPECT_LT(width->SetAuthorizedValues(TextList({"30mm", "4 kg"})), 0);
  QORIList_var list;
  ASSERT_EQ(width->GetAuthorizedValues(list), S_OK);
  EXPECT_EQ(Reals(list), (std::vector<double>{0.01, 0.02}));
}

TEST_F(ParameterLists, HandedOutListsAreCopies) {
  UseModel(ModelWith(R"({"id": "Width", "type": "LengthParameter", "valueMode": 2, "multiple": [0.01, 0.02]})"));
  QORIPLMParameter_var width(product().Find("Bracket/Width"));
  QORIList_var list;
  ASSERT_EQ(width->GetMultipleValues(list), S_OK);
  // Empties the list in the test's hands. The next read must still find both items, so the
  // parameter cannot be sharing its own storage with callers.
  list->RemoveAll();
  ASSERT_EQ(width->GetMultipleValues(list), S_OK);
  EXPECT_EQ(list->Size(), 2) << "only the writers change a parameter";
  // ForgetWrites is not called in this test, so this covers everything since SetUp: neither
  // loading the model nor changing a handed-out list counts as a write.
  EXPECT_TRUE(Writes().empty());
}

// Reading and writing have to agree on the unit. The items give their texts as bare MKS numbers,
// such as "0.0125", and the write takes a number without a unit as MKS, so nothing is scaled by
// the mm display on the way.
TEST_F(ParameterLists, AReadListWrittenBackIsTheSameList) {
  UseModel(ModelWith(R"({"id": "Width", "type": "LengthParameter", "authorized": [0.0125, 0.0254]})"));
  QORIPLMParameter_var width(product().Find("Bracket/Width"));
  QORIList_var list;
  ASSERT_EQ(width->GetAuthorizedValues(list), S_OK);
  ASSERT_EQ(width->SetAuthorizedValues(list), S_OK);
  QORIList_var again;
  ASSERT_EQ(width->GetAuthorizedValues(again), S_OK);
  EXPECT_EQ(Reals(again), (std::vector<double>{0.0125, 0.0254}));
}

// Guards the independence of item handles: reading another item, reusing a handle or changing the
// list must not alter an item obtained earlier.
TEST_F(ParameterLists, ItemsReadFromAHandedOutListKeepTheirOwnValues) {
  UseModel(ModelWith(R"({"id": "Width", "type": "LengthParameter", "authorized": [0.01, 0.02, 0.03]})"));
  QORIPLMParameter_var width(product().Find("Bracket/Width"));
  QORIList_var list;
  ASSERT_EQ(width->GetAuthorizedValues(list), S_OK);
  QORIValue_var first;
  QORIValue_var second;
  ASSERT_EQ(list->GetItem(1, first), S_OK);
  ASSERT_EQ(list->GetItem(2, second), S_OK);
  EXPECT_EQ(first->ValueAsReal(), 0.01) << "an item kept while the next is read";
  EXPECT_EQ(second->ValueAsReal(), 0.02);

  // One handle read item after item, then an item kept beside it.
  QORIValue_var item;
  std::vector<double> read;
  for (int position = 1; position <= list->Size(); ++position) {
    ASSERT_EQ(list->GetItem(position, item), S_OK);
    read.push_back(item->ValueAsReal());
  }
  EXPECT_EQ(read, (std::vector<double>{0.01, 0.02, 0.03}));
  // `kept` now refers to the third item, the last one read. Reading item 1 into `item` must point
  // that handle elsewhere and not overwrite the object both share, or `kept` would turn from 0.03
  // into 0.01.
  QORIValue_var kept = item;
  ASSERT_EQ(list->GetItem(1, item), S_OK);
  EXPECT_EQ(item->ValueAsReal(), 0.01);
  EXPECT_EQ(kept->ValueAsReal(), 0.03);
  // Position 4 is one past the end. The handle held item 1 until now and must come back null,
  // which differs from the parameter's own readers: those leave their outputs untouched on
  // failure.
  EXPECT_LT(list->GetItem(4, item), 0);
  EXPECT_FALSE(item) << "a failed read hands nothing back";

  // A list that is changed keeps what it held, and the items read before stay as they were.
  QORIVolatileFactory_var factory = QORCkeGlobalFunctions::GetVolatileFactory();
  ASSERT_EQ(list->AddValue(0, QORIValue_var(factory->CreateString("Item", "40mm"))), S_OK);
  // The appended string "40mm" reads as 0.04 among the numbers, so a mixed list still answers
  // GetReal in MKS.
  EXPECT_EQ(Reals(list), (std::vector<double>{0.01, 0.02, 0.03, 0.04}));
  EXPECT_EQ(first->ValueAsReal(), 0.01);
  EXPECT_EQ(kept->ValueAsReal(), 0.03);
}

// A caller must not have to know how a list is held: items of a String and of an Integer parameter
// are read through the same calls.
TEST_F(ParameterLists, HandedOutListsOfTextsAndOfNumbersReadTheSame) {
  UseModel(ModelWith(R"({"id": "Grade", "type": "StringParameter", "value": "A", "authorized": ["A", "12", "B"]},
                        {"id": "Count", "type": "IntegerParameter", "value": 2, "authorized": [1, 2, 3]})"));
  QORIList_var texts;
  ASSERT_EQ(QORIPLMParameter_var(product().Find("Bracket/Grade"))->GetAuthorizedValues(texts), S_OK);
  EXPECT_EQ(Texts(texts), (std::vector<std::string>{"A", "12", "B"}));
  QORIList_var numbers;
  ASSERT_EQ(QORIPLMParameter_var(product().Find("Bracket/Count"))->GetAuthorizedValues(numbers), S_OK);
  EXPECT_EQ(Reals(numbers), (std::vector<double>{1.0, 2.0, 3.0}));
  // The same items answer as numbers and as texts, and whole numbers carry no decimals in the
  // text.
  EXPECT_EQ(Texts(numbers), (std::vector<std::string>{"1", "2", "3"}));
  // Removal counts from 1 as well: position 2 takes out the 2 and leaves 1 and 3.
  ASSERT_EQ(numbers->RemoveAt(2), S_OK);
  EXPECT_EQ(Reals(numbers), (std::vector<double>{1.0, 3.0}));
}

/// A value that the platform did not make: a list write reads it through GetText alone.
class ForeignValue final : public QORIValue {
  QOR_DECLARE_CLASS(ForeignValue)

  /// Without `readable`, GetText fails.
  ForeignValue(std::string text, bool readable) : _text(std::move(text)), _readable(readable) {}

  HRESULT GetText(QORUnicodeString& text) override {
    // Fails before touching `text`, so the caller's string keeps what it held.
    if (!_readable) return E_FAIL;
    text = QORUnicodeString(_text);
    return S_OK;
  }
  // Fails for every such item, so a write that asked for a number instead of the text could not
  // store 1in as 0.0254.
  HRESULT GetReal(double& value) override {
    value = 0.0;
    return E_FAIL;
  }
  HRESULT GetValueText(QORUnicodeString& text) override { return GetText(text); }
  // Deliberately unlike GetText: a write must take the item's text from GetText.
  QORUnicodeString ValueAsText() override { return "not the text"; }
  double ValueAsReal() override { return 0.0; }

protected:
  // Protected, so such an object cannot live on the stack or be deleted from outside; the test
  // passes each new one straight to a handle through Adopt.
  ~ForeignValue() override = default;

private:
  std::string _text;
  // Chooses between an item that can be written and one that makes the whole list write fail.
  bool _readable;
};
QOR_DEFINE_CLASS(ForeignValue, QORIValue, QORClassKindImplementation)

TEST_F(ParameterLists, AListOfValuesOfEveryMakerIsWrittenAsTheirTexts) {
  UseModel(ModelWith(R"({"id": "Width", "type": "LengthParameter", "authorized": [0.01, 0.02]})"));
  QORIPLMParameter_var width(product().Find("Bracket/Width"));
  // Items of a handed-out list that was changed, a volatile string and a value of the caller's own.
  QORIList_var list;
  ASSERT_EQ(width->GetAuthorizedValues(list), S_OK);
  QORIVolatileFactory_var factory = QORCkeGlobalFunctions::GetVolatileFactory();
  ASSERT_EQ(list->AddValue(0, QORIValue_var(factory->CreateString("Item", "30mm"))), S_OK);
  ASSERT_EQ(list->AddValue(0, QORIValue_var::Adopt(new ForeignValue("1in", true))), S_OK);
  // Leaves the changes to the handed-out list out of the count, so the single fact below is the
  // SetAuthorizedValues call.
  ForgetWrites();
  ASSERT_EQ(width->SetAuthorizedValues(list), S_OK);
  ASSERT_EQ(Writes().size(), 1u);
  // The record keeps the texts as the items gave them, units included, while the stored values
  // read back below are converted: 30mm to 0.03 and 1in to 0.0254.
  EXPECT_EQ(Writes()[0].arguments, (std::vector<std::string>{"0.01", "0.02", "30mm", "1in"}));
  QORIList_var written;
  ASSERT_EQ(width->GetAuthorizedValues(written), S_OK);
  EXPECT_EQ(Reals(written), (std::vector<double>{0.01, 0.02, 0.03, 0.0254}));

  // An item without a text refuses the whole list; the record shows "" in its place.
  ASSERT_EQ(list->AddValue(2, QORIValue_var::Adopt(new ForeignValue("5mm", false))), S_OK);
  ForgetWrites();
  EXPECT_LT(width->SetAuthorizedValues(list), 0);
  ASSERT_EQ(Writes().size(), 1u);
  // Inserting at position 2 moved the former second item to third, and the unreadable item keeps
  // its place as "". The texts after it are still recorded, so the record shows the full length of
  // the list.
  EXPECT_EQ(Writes()[0].arguments, (std::vector<std::string>{"0.01", "", "0.02", "30mm", "1in"}));
  // Reads the parameter afresh: the four values of the earlier, accepted write must still be
  // there.
  ASSERT_EQ(width->GetAuthorizedValues(written), S_OK);
  EXPECT_EQ(Reals(written), (std::vector<double>{0.01, 0.02, 0.03, 0.0254}));
}

class ParameterReads : public qor::testing::SessionFixture {};

// Callers read straight into what they show: a part the parameter lacks must not overwrite it.
TEST_F(ParameterReads, AFailingReaderLeavesItsOutputsAsTheyWere) {
  UseModel(ModelWith(R"({"id": "Width", "type": "LengthParameter"})"));
  QORIPLMParameter_var width(product().Find("Bracket/Width"));
  // Both readers have the same signature, so one loop can check them through member pointers.
  for (auto reader : {&QORIPLMParameter::GetTolerances, &QORIPLMParameter::GetPrecisions}) {
    // Start values that differ from the usual 0 and false, so a reader that clears its outputs
    // before failing is caught.
    double min = 7.0, max = 8.0;
    bool percent = true;
    EXPECT_LT(((*width).*reader)(min, max, percent), 0);
    EXPECT_EQ(min, 7.0);
    EXPECT_EQ(max, 8.0);
    EXPECT_TRUE(percent);
  }
  QORIList_var held = TextList({"1"});
  for (auto reader : {&QORIPLMParameter::GetAuthorizedValues, &QORIPLMParameter::GetMultipleValues}) {
    // A second handle to the held list. Comparing pointers afterwards shows that the failed read
    // neither emptied the handle nor replaced the list by an equal one.
    QORIList_var list = held;
    EXPECT_LT(((*width).*reader)(list), 0);
    EXPECT_EQ(list.get(), held.get());
  }
  QORIValue_var value(QORCkeGlobalFunctions::GetVolatileFactory()->CreateString("Held", "1"));
  // The same check for the single value: the handle must still refer to the very object it held
  // before.
  QORIValue_var read = value;
  EXPECT_LT(width->GetValue(read), 0);
  EXPECT_EQ(read.get(), value.get());
}

class PublishedParameterWrites : public qor::testing::SessionFixture {};

// A parameter reached through a publication can be read but not changed: its reads are answered by
// the target, while its writes fail and are recorded all the same.
TEST_F(PublishedParameterWrites, AreRefusedRecordedAndLeaveThePointedParameterAlone) {
  UseModel(R"({"format": "zundrel-model", "version": 1, "root": {"id": "Bracket",
      "parameters": [{"id": "Length", "type": "LengthParameter", "title": "Length", "value": 0.02}],
      "publications": [{"name": "BracketLength", "target": "Bracket/Length"}]}})");
  PLMIPublications_var holder(product().GetRoot());
  PLMIPublication_var publication;
  ASSERT_EQ(holder->GetPublication(1, publication), S_OK);
  // Asks the publication for its parameter side. The handle would be null if it had none, hence
  // the check before the first call.
  QORIPLMParameter_var port(publication);
  ASSERT_TRUE(port);

  QORUnicodeString title;
  EXPECT_EQ(port->GetTitle(title), S_OK);
  EXPECT_EQ(title.Utf8(), "Length") << "reads come from the pointed parameter";
  EXPECT_EQ(Value(*port), 0.02);

  ForgetWrites();
  EXPECT_LT(port->SetTitle("Renamed"), 0);
  EXPECT_LT(port->SetRealValue(0.5), 0);
  EXPECT_LT(port->RemoveValue(), 0);
  std::vector<qor::Fact> writes = Writes();
  // Three calls, three facts: a write that was also passed on to Length and recorded there would
  // raise the count. The operations are in call order.
  ASSERT_EQ(writes.size(), 3u);
  EXPECT_EQ(writes[0].operation, "SetTitle");
  EXPECT_EQ(writes[1].operation, "SetRealValue");
  EXPECT_EQ(writes[2].operation, "RemoveValue");
  for (const qor::Fact& write : writes)
    EXPECT_LT(write.result, 0);

  // Looks at the target directly and not through the port, to show that none of the refused calls,
  // RemoveValue included, reached it.
  QORIPLMParameter_var length(product().Find("Bracket/Length"));
  length->GetTitle(title);
  EXPECT_EQ(title.Utf8(), "Length");
  EXPECT_EQ(Value(*length), 0.02);
}

} // namespace
