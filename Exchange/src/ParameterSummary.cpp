// What the table, the tree and an export show of a parameter, read through the parameter model.
#include "Exchange/ParameterSummary.h"

#include "Exchange/NumberTexts.h"

#include "Framework/QORExtensions.h"
#include "ParameterModel.h"
#include "Platform/Formulas.h"
#include "Platform/ProductTree.h"

#include <cmath>

namespace zundrel {

namespace {

// Turns parameter nodes into the texts, numbers and counts that are displayed, exported or
// searched. A node that is an instance is first replaced by its reference, and the parameter
// interface is read from there; a read that fails mostly leaves its field empty instead of
// stopping the rest. Value, limits, tolerances and precisions of a parameter share one
// DisplayUnit, looked up once per summary. Publication names come either as a full list or from an
// index that is filled at its first lookup and kept until cleared.
struct DisplayUnit {
  QORICkeMagnitude_var magnitude;
  QORUnicodeString symbol;
};

bool IsFormattedString(const QORIType_var& type) {
  QORICkeType_var typed(type);
  return typed && typed->IsaKindOfName("FormattedStringParameter");
}

// The dictionary type behind a parameter type, as the edit panel finds it: "LengthParameter" is
// looked up as "Length", formatted strings as "String".
QORICkeMagnitude_var FindMagnitude(const QORIType_var& type) {
  // Null is an ordinary answer here: without a magnitude, FormatNumber writes the stored number
  // with no conversion and no symbol.
  if (!type) return nullptr;
  QORUnicodeString lookupName("String");
  if (!IsFormattedString(type)) {
    lookupName = type->GetName();
    lookupName.ReplaceSubString("Parameter", "");
  }
  // A type named just "Parameter" leaves nothing to look up.
  if (lookupName.IsEmpty()) return nullptr;
  QORIParmDictionary_var dictionary = QORCkeGlobalFunctions::GetParmDictionary();
  if (!dictionary) return nullptr;
  return QORICkeMagnitude_var(dictionary->FindTypeByName(lookupName.ConvertToChar()));
}

// The parameter's own display unit wins; the magnitude's default unit only fills in when the
// parameter names none. Without a magnitude the symbol stays empty, so callers may test either.
DisplayUnit FindDisplayUnit(QORIPLMParameter& parameter, const QORIType_var& type) {
  DisplayUnit unit;
  unit.magnitude = FindMagnitude(type);
  if (!unit.magnitude) return unit;
  parameter.GetDisplayUnitSymbol(unit.symbol);
  if (unit.symbol.IsEmpty()) {
    QORICkeUnit_var defaultUnit = unit.magnitude->GetDefaultUnit();
    if (defaultUnit) unit.symbol = defaultUnit->GetSymbol();
  }
  return unit;
}

// Numbers are shown as the edit panel shows them, so that the table and the panel agree.
std::string FormatNumber(double mks, const DisplayUnit& unit) {
  if (!unit.magnitude) return ShownNumber(mks);
  std::string text = ShownInUnit(mks, unit.symbol, unit.magnitude);
  if (!unit.symbol.IsEmpty()) text += " " + unit.symbol.Utf8();
  return text;
}

// Booleans count as text because they are shown by their word, not as 0 or 1.
bool IsTextType(const QORIType_var& type) {
  return QORPLMParameterPrivateServices::IsaKindOf(type, "String") ||
         QORPLMParameterPrivateServices::IsaKindOf(type, "Boolean");
}

std::string FormatValue(QORIValue& value, const QORIType_var& type, const DisplayUnit& unit) {
  if (IsTextType(type)) return value.ValueAsText().Utf8();
  return FormatNumber(value.ValueAsReal(), unit);
}

// The Boolean test has to come first: IsTextType is true for Booleans as well, and would return
// the word shown in the user's language.
std::string ExactValue(QORIValue& value, const QORIType_var& type, const DisplayUnit& unit) {
  // A Boolean's literal in C notation, whatever the language shows ("vrai" in French).
  if (QORPLMParameterPrivateServices::IsaKindOf(type, "Boolean")) return value.ValueAsReal() != 0.0 ? "true" : "false";
  if (IsTextType(type)) return value.ValueAsText().Utf8();
  return ExactInUnit(value.ValueAsReal(), unit.symbol, unit.magnitude);
}

// Tells a missing list from an empty one: -1 when the call failed or gave no list, 0 when the list
// has no entries.
int ListSize(HRESULT answer, const QORIList_var& list) {
  return SUCCEEDED(answer) && list ? list->Size() : -1;
}

std::string FormatList(QORIList& list, const QORIType_var& type, const DisplayUnit& unit) {
  std::string text;
  // List positions run from 1 to Size() inclusive.
  for (int position = 1; position <= list.Size(); ++position) {
    QORIValue_var item;
    // An entry that cannot be read is skipped, so the text may show fewer entries than ListSize
    // counts.
    if (FAILED(list.GetItem(position, item)) || !item) continue;
    if (!text.empty()) text += "; ";
    QORUnicodeString itemText;
    double number = 0.0;
    // An entry of a numeric type that gives no real number falls back to its text.
    if (!IsTextType(type) && SUCCEEDED(item->GetReal(number))) {
      text += FormatNumber(number, unit);
    } else if (SUCCEEDED(item->GetText(itemText))) {
      text += itemText.Utf8();
    }
  }
  return "{" + text + "}";
}

// Mode 2 reads the list of values and mode 1 the single value; in other modes nothing is read and
// the text is empty, as it is when a read fails.
std::string DescribeValue(QORIPLMParameter& parameter, const QORIType_var& type, const DisplayUnit& unit, int mode) {
  if (mode == 2) {
    QORIList_var list;
    if (FAILED(parameter.GetMultipleValues(list)) || !list) return std::string();
    return FormatList(*list, type, unit);
  }
  if (mode != 1) return std::string();
  QORIValue_var value;
  if (FAILED(parameter.GetValue(value)) || !value) return std::string();
  return FormatValue(*value, type, unit);
}

// Writes an interval. For each side, mode 0 means no limit, 2 a limit that is itself excluded, and
// other modes one that is included. Without a unit, a minimum of 2 in mode 1 and a maximum of 5 in
// mode 2 give "[2, 5)"; with minimum mode 0 and maximum mode 1 the result is "(-inf, 5]".
std::string DescribeLimits(QORIPLMParameter& parameter, const DisplayUnit& unit) {
  double min = 0.0;
  double max = 0.0;
  int minMode = 0;
  int maxMode = 0;
  if (FAILED(parameter.GetLimits(min, minMode, max, maxMode))) return std::string();
  // With no limit on either side the text is empty, not "(-inf, +inf)".
  if (minMode == 0 && maxMode == 0) return std::string();
  std::string lower = "(-inf";
  if (minMode != 0) {
    lower = minMode == 2 ? "(" : "[";
    lower += FormatNumber(min, unit);
  }
  std::string upper = maxMode == 0 ? "+inf)" : FormatNumber(max, unit) + (maxMode == 2 ? ")" : "]");
  return lower + ", " + upper;
}

// Tolerances and precisions are numbers of the display unit, or percents.
std::string DescribeSpread(HRESULT answer, double min, double max, bool percent, const DisplayUnit& unit) {
  if (FAILED(answer)) return std::string();
  // ShownNumber and not FormatNumber: these numbers are already in the display unit, and
  // converting them would scale them twice. For -0.1 and 0.1 with the symbol mm, the text is "-0.1
  // / 0.1 mm".
  std::string text = ShownNumber(min) + " / " + ShownNumber(max);
  if (percent) return text + " %";
  return unit.symbol.IsEmpty() ? text : text + " " + unit.symbol.Utf8();
}

std::string DescribeTolerances(QORIPLMParameter& parameter, const DisplayUnit& unit) {
  double min = 0.0;
  double max = 0.0;
  bool percent = false;
  // Kept as a statement of its own: min, max and percent are passed on by value, and inside one
  // call they could be copied before GetTolerances fills them.
  const HRESULT answer = parameter.GetTolerances(min, max, percent);
  return DescribeSpread(answer, min, max, percent, unit);
}

std::string DescribePrecisions(QORIPLMParameter& parameter, const DisplayUnit& unit) {
  double min = 0.0;
  double max = 0.0;
  bool percent = false;
  // Read before the call below for the same reason as in DescribeTolerances.
  const HRESULT answer = parameter.GetPrecisions(min, max, percent);
  return DescribeSpread(answer, min, max, percent, unit);
}

} // namespace

std::vector<PublicationSummary> ListPublications(const qor::Product& product) {
  std::vector<PublicationSummary> publications;
  PLMIPublications_var holder(product.GetRoot());
  if (!holder) return publications;
  int count = holder->GetPublicationCount();
  for (int position = 1; position <= count; ++position) {
    PLMIPublication_var publication;
    // A publication that cannot be read is left out, so an index in the result may differ from the
    // publication's position.
    if (FAILED(holder->GetPublication(position, publication)) || !publication) continue;
    PublicationSummary summary;
    QORUnicodeString name;
    publication->GetPublicationName(name);
    summary.name = name.Utf8();
    QORBaseUnknown_var target;
    // A publication whose target is gone or unreadable still gets listed, with an empty path.
    if (SUCCEEDED(publication->GetPublishedObject(target)) && target) {
      summary.targetPath = product.PathOf(target.get());
    }
    publications.push_back(std::move(summary));
  }
  return publications;
}

// Prefers the display name, then the component's id. Empty for a node that is no component, which
// ObjectDisplayName takes as its cue to use the path.
std::string NodeDisplayName(QORBaseUnknown* node) {
  QORIPLMComponent_var component(node);
  if (!component) return std::string();
  QORUnicodeString name = component->GetDisplayName();
  return name.IsEmpty() ? component->GetComponentId().Utf8() : name.Utf8();
}

std::string ObjectDisplayName(const qor::Product& product, const std::string& path) {
  std::string name = NodeDisplayName(product.Find(path));
  if (!name.empty()) return name;
  // The last segment of the path: "a/b/c" gives "c", and a path without a slash is returned whole.
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Needed whenever publications change or another product is used, since NameFor does not read them
// again by itself.
void PublicationIndex::Clear() {
  _built = false;
  _names.clear();
}

// The reference returned points into _names or at the static empty string, so a caller that
// outlasts the next Clear must copy it.
const std::string& PublicationIndex::NameFor(const qor::Product& product, QORBaseUnknown* parameter) {
  static const std::string none;
  if (!_built) {
    // Set before reading, so that a product without publications is not asked again at each
    // lookup.
    _built = true;
    PLMIPublications_var holder(product.GetRoot());
    const int count = holder ? holder->GetPublicationCount() : 0;
    for (int position = 1; position <= count; ++position) {
      PLMIPublication_var publication;
      QORBaseUnknown_var target;
      if (FAILED(holder->GetPublication(position, publication)) || !publication) continue;
      if (FAILED(publication->GetPublishedObject(target)) || !target) continue;
      QORUnicodeString name;
      publication->GetPublicationName(name);
      // Keyed by the implementation object, so that lookups through different interface pointers
      // agree. An object published several times keeps the name of its first publication.
      _names.try_emplace(target->GetImpl(), name.Utf8());
    }
  }
  auto found = parameter ? _names.find(parameter->GetImpl()) : _names.end();
  return found == _names.end() ? none : found->second;
}

// Fills the summary in stages and returns what it has once a stage cannot go on: empty for a null
// object, then path, id and class, then the reference, then the parameter's own fields.
// isParameter tells whether the last stage was reached.
ParameterSummary SummarizeNode(const qor::Product& product, QORBaseUnknown* object) {
  ParameterSummary summary;
  if (!object) return summary;
  summary.path = product.PathOf(object);
  std::size_t slash = summary.path.rfind('/');
  summary.id = slash == std::string::npos ? summary.path : summary.path.substr(slash + 1);
  summary.className = object->GetImpl()->IsA();

  QORBaseUnknown_var shown(object);
  QORIPLMNavInstance_var instance(object);
  if (instance) {
    QORBaseUnknown_var reference;
    // Without its reference, an instance keeps only its own path, id and class.
    if (FAILED(instance->GetReference(reference)) || !reference) return summary;
    summary.reference = product.PathOf(reference.get());
    summary.referenceNode = reference->GetImpl();
    shown = reference;
  }
  QORIPLMParameter_var parameter(shown);
  if (!parameter) return summary;
  summary.isParameter = true;

  QORUnicodeString text;
  if (SUCCEEDED(parameter->GetTitle(text))) summary.title = text.Utf8();
  // Emptied before each read, so that text from the previous field cannot carry over.
  text = QORUnicodeString();
  if (SUCCEEDED(parameter->GetRole(text))) summary.role = text.Utf8();
  text = QORUnicodeString();
  if (SUCCEEDED(parameter->GetDescription(text))) summary.description = text.Utf8();
  QORIType_var type;
  if (SUCCEEDED(parameter->GetType(type)) && type) summary.type = type->GetName().Utf8();
  summary.boolean = QORPLMParameterPrivateServices::IsaKindOf(type, "Boolean");

  DisplayUnit unit = FindDisplayUnit(*parameter, type);
  if (unit.magnitude) summary.unit = unit.symbol.Utf8();
  parameter->GetValueMode(summary.valueMode);
  summary.value = DescribeValue(*parameter, type, unit, summary.valueMode);
  QORIValue_var value;
  // Read again because DescribeValue returns only the display text, while the exact text and the
  // number need the value itself.
  if (summary.valueMode == 1 && SUCCEEDED(parameter->GetValue(value)) && value) {
    summary.hasValue = true;
    summary.exactValue = ExactValue(*value, type, unit);
    summary.numeric = !IsTextType(type);
    // The number as stored, not converted to the display unit that summary.value uses.
    if (summary.numeric) summary.number = value->ValueAsReal();
  }
  QORIList_var list;
  // ListSize takes the list by reference, so it sees what the call put there whichever argument is
  // evaluated first.
  summary.authorizedCount = ListSize(parameter->GetAuthorizedValues(list), list);
  QORIList_var multiple;
  summary.multipleCount = ListSize(parameter->GetMultipleValues(multiple), multiple);
  summary.limits = DescribeLimits(*parameter, unit);
  summary.tolerances = DescribeTolerances(*parameter, unit);
  summary.precisions = DescribePrecisions(*parameter, unit);
  // Asked of the node passed in, not of the reference the other fields were read from.
  const qor::FormulaReport formula = qor::ReportFormula(product, object);
  summary.formula = formula.formula;
  summary.formulaState = formula.state;
  summary.formulaMessage = formula.message;
  summary.formulaColumn = formula.column;
  summary.formulaStored = formula.stored;
  summary.formulaComputed = formula.computed;
  return summary;
}

// The authorized values as stored, without conversion to a display unit. Empty when the node is no
// parameter or has no list.
std::vector<double> AuthorizedNumbers(QORBaseUnknown* node) {
  std::vector<double> numbers;
  QORBaseUnknown_var shown(node);
  if (QORIPLMNavInstance_var instance(node); instance) {
    QORBaseUnknown_var reference;
    if (FAILED(instance->GetReference(reference)) || !reference) return numbers;
    shown = reference;
  }
  QORIPLMParameter_var parameter(shown);
  QORIList_var list;
  if (!parameter || FAILED(parameter->GetAuthorizedValues(list)) || !list) return numbers;
  for (int position = 1; position <= list->Size(); ++position) {
    QORIValue_var item;
    double number = 0.0;
    // One entry that is not a number discards the whole list, so a caller never gets part of it.
    if (FAILED(list->GetItem(position, item)) || !item || FAILED(item->GetReal(number))) return {};
    numbers.push_back(number);
  }
  return numbers;
}

// The id comes first, then title, role, description, value and formula. A node that is no
// parameter, or an instance without its reference, gives the id alone.
std::vector<std::string> SearchFieldsOf(const qor::Product& product, QORBaseUnknown* node) {
  std::vector<std::string> fields;
  if (!node) return fields;
  fields.push_back(qor::tree::IdOf(node));
  QORBaseUnknown_var shown(node);
  if (QORIPLMNavInstance_var instance(node); instance) {
    QORBaseUnknown_var reference;
    if (FAILED(instance->GetReference(reference)) || !reference) return fields;
    shown = reference;
  }
  QORIPLMParameter_var parameter(shown);
  if (!parameter) return fields;
  QORUnicodeString text;
  // Results are not checked: each read pushes a field even when it fails, which keeps the later
  // fields at fixed positions.
  for (auto read : {&QORIPLMParameter::GetTitle, &QORIPLMParameter::GetRole, &QORIPLMParameter::GetDescription}) {
    text = QORUnicodeString();
    ((*parameter).*read)(text);
    fields.push_back(text.Utf8());
  }
  QORIType_var type;
  parameter->GetType(type);
  int mode = 0;
  parameter->GetValueMode(mode);
  fields.push_back(DescribeValue(*parameter, type, FindDisplayUnit(*parameter, type), mode));
  fields.push_back(qor::FormulaText(product, node));
  return fields;
}

} // namespace zundrel
