// What the studio shows of a parameter, read through the parameter model.
#include "ParameterSummary.h"

#include "Framework/QORExtensions.h"
#include "ParameterModel.h"

#include <cmath>

namespace studio {

namespace {

// Turns a product's parameters and publications into plain texts for display. SummarizeParameter()
// finds the object at a path, SummarizeNode() reads it, following an instance to its reference,
// and the Describe functions write value, limits and tolerances. FindDisplayUnit() runs before
// them, because value and limits share the unit it finds. Failed reads mostly end as empty texts,
// not as errors. Publication names come either from ListPublications(), read at each call, or from
// PublicationIndex, which reads them once and keeps them until Clear().
struct DisplayUnit {
  // Null when the type has no magnitude; numbers are then written without conversion or symbol.
  QORICkeMagnitude_var magnitude;
  QORUnicodeString symbol;
  int decimals = 9;
};

bool IsFormattedString(const QORIType_var& type) {
  QORICkeType_var typed(type);
  return typed && typed->IsaKindOfName("FormattedStringParameter");
}

// The dictionary type behind a parameter type, as the edit panel finds it: "LengthParameter" is
// looked up as "Length", formatted strings as "String".
QORICkeMagnitude_var FindMagnitude(const QORIType_var& type) {
  if (!type) return nullptr;
  QORUnicodeString lookupName("String");
  if (!IsFormattedString(type)) {
    lookupName = type->GetName();
    // A name that consists of "Parameter" alone becomes empty and is treated below as having no
    // magnitude.
    lookupName.ReplaceSubString("Parameter", "");
  }
  if (lookupName.IsEmpty()) return nullptr;
  QORIParmDictionary_var dictionary = QORCkeGlobalFunctions::GetParmDictionary();
  if (!dictionary) return nullptr;
  return QORICkeMagnitude_var(dictionary->FindTypeByName(lookupName.ConvertToChar()));
}

DisplayUnit FindDisplayUnit(QORIPLMParameter& parameter, const QORIType_var& type) {
  DisplayUnit unit;
  unit.magnitude = FindMagnitude(type);
  if (!unit.magnitude) return unit;
  parameter.GetDisplayUnitSymbol(unit.symbol);
  // The parameter's own display unit comes first; the magnitude's default unit only fills in when
  // there is none.
  if (unit.symbol.IsEmpty()) {
    QORICkeUnit_var defaultUnit = unit.magnitude->GetDefaultUnit();
    if (defaultUnit) unit.symbol = defaultUnit->GetSymbol();
  }
  unit.decimals = QORCkeNumbersDisplay::GetRWDecimalsNbProperty(unit.magnitude);
  return unit;
}

// Takes the number in MKS units and writes it in the display unit. For a length of 0.025 with the
// symbol "mm", the number shown is 25, followed by a space and "mm".
std::string FormatNumber(double mks, const DisplayUnit& unit) {
  if (!unit.magnitude) return QORCkeNumbersDisplay::DoubleToUString(mks, 9).Utf8();
  double shown = mks;
  QORCkeValueServices::MKSToUnitGivenBySymbol(mks, unit.symbol, shown, unit.magnitude);
  std::string text = QORCkeNumbersDisplay::DoubleToUString(shown, unit.decimals).Utf8();
  if (!unit.symbol.IsEmpty()) text += " " + unit.symbol.Utf8();
  return text;
}

// The magnitude decides how the value is read: without one its own text is used, with one it is
// read as a real and converted.
std::string FormatValue(QORIValue& value, const DisplayUnit& unit) {
  if (!unit.magnitude) return value.ValueAsText().Utf8();
  return FormatNumber(value.ValueAsReal(), unit);
}

bool IsTextType(const QORIType_var& type) {
  return QORPLMParameterPrivateServices::IsaKindOf(type, "String") ||
         QORPLMParameterPrivateServices::IsaKindOf(type, "Boolean");
}

// Writes the items between braces, parted by "; ": lengths of 0.01 and 0.02 shown in mm take the
// form "{10 mm; 20 mm}", and an empty list gives "{}".
std::string FormatList(QORIList& list, const QORIType_var& type, const DisplayUnit& unit) {
  std::string text;
  // Positions count from 1 up to and including Size().
  for (int position = 1; position <= list.Size(); ++position) {
    QORIValue_var item;
    if (FAILED(list.GetItem(position, item)) || !item) continue;
    if (!text.empty()) text += "; ";
    QORUnicodeString itemText;
    double number = 0.0;
    // Strings and Booleans go straight to their text, even where GetReal() would succeed on them.
    if (!IsTextType(type) && SUCCEEDED(item->GetReal(number))) {
      text += FormatNumber(number, unit);
    } else if (SUCCEEDED(item->GetText(itemText))) {
      text += itemText.Utf8();
    }
  }
  return "{" + text + "}";
}

std::string DescribeValue(QORIPLMParameter& parameter, const QORIType_var& type, const DisplayUnit& unit) {
  // Mode 1 is a single value and mode 2 a list. Any other mode gives an empty text, as does the
  // initial 0 if the call leaves it untouched.
  int mode = 0;
  parameter.GetValueMode(mode);
  if (mode == 2) {
    QORIList_var list;
    if (FAILED(parameter.GetMultipleValues(list)) || !list) return std::string();
    return FormatList(*list, type, unit);
  }
  if (mode != 1) return std::string();
  QORIValue_var value;
  if (FAILED(parameter.GetValue(value)) || !value) return std::string();
  return FormatValue(*value, unit);
}

// Writes the limits as an interval. Mode 0 means no limit on that side, 2 an excluded bound and
// any other mode an included one: a minimum of 0.01 with mode 1, no maximum and a display in mm
// give the form "[10 mm, +inf)".
std::string DescribeLimits(QORIPLMParameter& parameter, const DisplayUnit& unit) {
  double min = 0.0;
  double max = 0.0;
  int minMode = 0;
  int maxMode = 0;
  if (FAILED(parameter.GetLimits(min, minMode, max, maxMode))) return std::string();
  // No limit on either side gives an empty text rather than "(-inf, +inf)".
  if (minMode == 0 && maxMode == 0) return std::string();
  std::string lower = "(-inf";
  if (minMode != 0) {
    lower = minMode == 2 ? "(" : "[";
    lower += FormatNumber(min, unit);
  }
  std::string upper = maxMode == 0 ? "+inf)" : FormatNumber(max, unit) + (maxMode == 2 ? ")" : "]");
  return lower + ", " + upper;
}

// Writes "min / max", with " %" after it when the tolerances are percentages: -1 and 2 in percent
// take the form "-1 / 2 %".
std::string DescribeTolerances(QORIPLMParameter& parameter) {
  double min = 0.0;
  double max = 0.0;
  bool percent = false;
  if (FAILED(parameter.GetTolerances(min, max, percent))) return std::string();
  std::string text = QORCkeNumbersDisplay::DoubleToUString(min, 9).Utf8() + " / " +
                     QORCkeNumbersDisplay::DoubleToUString(max, 9).Utf8();
  return percent ? text + " %" : text;
}

} // namespace

std::vector<PublicationSummary> ListPublications(const qor::Product& product) {
  std::vector<PublicationSummary> publications;
  PLMIPublications_var holder(product.GetRoot());
  if (!holder) return publications;
  int count = holder->GetPublicationCount();
  for (int position = 1; position <= count; ++position) {
    PLMIPublication_var publication;
    if (FAILED(holder->GetPublication(position, publication)) || !publication) continue;
    PublicationSummary summary;
    QORUnicodeString name;
    publication->GetPublicationName(name);
    summary.name = name.Utf8();
    QORBaseUnknown_var target;
    // A publication whose target cannot be read is still listed, with targetPath left as it was
    // initialized.
    if (SUCCEEDED(publication->GetPublishedObject(target)) && target) {
      summary.targetPath = product.PathOf(target.get());
    }
    publications.push_back(std::move(summary));
  }
  return publications;
}

// Gives the display name, or the component id when that is empty. A node that is no component
// gives an empty text, on which ObjectDisplayName() falls back to the path.
std::string NodeDisplayName(QORBaseUnknown* node) {
  QORIPLMComponent_var component(node);
  if (!component) return std::string();
  QORUnicodeString name = component->GetDisplayName();
  return name.IsEmpty() ? component->GetComponentId().Utf8() : name.Utf8();
}

std::string ObjectDisplayName(const qor::Product& product, const std::string& path) {
  std::string name = NodeDisplayName(product.Find(path));
  if (!name.empty()) return name;
  // The last part of the path stands in for the name: "a/b/c" gives "c", and a path without a
  // slash is used whole.
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void PublicationIndex::Clear() {
  _built = false;
  _names.clear();
}

// Reads the publications on the first call only, so the index must be cleared before it is asked
// about another product or after publications change. The returned reference should not be kept
// across Clear().
const std::string& PublicationIndex::NameFor(const qor::Product& product, QORBaseUnknown* parameter) {
  // Static because the function returns a reference, which must outlive the call.
  static const std::string none;
  if (!_built) {
    // Set before reading, so that a product without publications is not read again at every call.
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
      // The key is the implementation object, as in the lookup below, so the match does not depend
      // on which interface pointer is held. When an object is published twice, the first name
      // stays.
      _names.try_emplace(target->GetImpl(), name.Utf8());
    }
  }
  auto found = parameter ? _names.find(parameter->GetImpl()) : _names.end();
  return found == _names.end() ? none : found->second;
}

// For an instance, path, id and class name remain those of the instance, while title, role, type
// and values come from its reference. The publication name is not filled in here;
// SummarizeParameter() adds it.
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
    // Without a readable reference the summary ends here, before isParameter is set.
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
  // Emptied so that the title cannot show up as the role.
  text = QORUnicodeString();
  if (SUCCEEDED(parameter->GetRole(text))) summary.role = text.Utf8();
  QORIType_var type;
  if (SUCCEEDED(parameter->GetType(type)) && type) summary.type = type->GetName().Utf8();

  DisplayUnit unit = FindDisplayUnit(*parameter, type);
  summary.value = DescribeValue(*parameter, type, unit);
  summary.limits = DescribeLimits(*parameter, unit);
  summary.tolerances = DescribeTolerances(*parameter);
  return summary;
}

ParameterSummary SummarizeParameter(const qor::Product& product, const std::string& path) {
  QORBaseUnknown* object = product.Find(path);
  if (!object) {
    // Nothing is at this path: the caller still gets the path and its last part as id, with
    // isParameter not set.
    ParameterSummary summary;
    summary.path = path;
    std::size_t slash = path.rfind('/');
    summary.id = slash == std::string::npos ? path : path.substr(slash + 1);
    return summary;
  }
  ParameterSummary summary = SummarizeNode(product, object);
  if (!summary.isParameter) return summary;
  // The publication is matched against the object the values came from, which for an instance is
  // its reference.
  const std::string& shownPath = summary.reference.empty() ? summary.path : summary.reference;
  for (const PublicationSummary& publication : ListPublications(product)) {
    if (publication.targetPath != shownPath) continue;
    summary.publication = publication.name;
    // The first publication of the object wins, the same choice PublicationIndex makes.
    break;
  }
  return summary;
}

} // namespace studio
