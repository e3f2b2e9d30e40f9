// Reads a parameter's stored state through its interface, as `expect param` compares it.
#include "Journal/ParameterFields.h"

#include "CommandFramework.h"
#include "Platform/Formulas.h"

#include <functional>

namespace zundrel {
namespace {

// Reads one named field of a parameter, or of its formula, into a FoundValue that an expectation
// can be compared with. ParameterOf first finds the parameter behind an object, and
// ReadParameterField then picks a reader by field name. The kind derived from the parameter's type
// decides whether values and list entries become truths, numbers or text. Failed getters mostly
// read as none, but a missing list reads as empty and hasValue as false. Formula fields go through
// the product and a path instead.
enum class ValueKind { Boolean, Number, Text };

// A type that cannot be read, or is neither Boolean nor Real, falls back to Text, so its values
// are compared as written.
ValueKind KindOf(QORIPLMParameter& parameter) {
  QORIType_var type;
  if (FAILED(parameter.GetType(type)) || !type) return ValueKind::Text;
  if (QORPLMParameterPrivateServices::IsaKindOf(type, "Boolean")) return ValueKind::Boolean;
  if (QORPLMParameterPrivateServices::IsaKindOf(type, "Real")) return ValueKind::Number;
  return ValueKind::Text;
}

/// A Boolean text is one of the session locale's literals.
FoundValue::Item BooleanItem(const QORUnicodeString& text) {
  if (text == QORGetNlsString("LiteralsNLS", "true")) return true;
  if (text == QORGetNlsString("LiteralsNLS", "false")) return false;
  // A text that matches neither literal is kept as text, so the caller must look at which
  // alternative it got.
  return text.Utf8();
}

FoundValue ValueField(QORIPLMParameter& parameter) {
  QORIValue_var value;
  if (FAILED(parameter.GetValue(value)) || !value) return FoundValue::None();
  switch (KindOf(parameter)) {
  case ValueKind::Number:
    return FoundValue::Number(value->ValueAsReal());
  case ValueKind::Boolean: {
    FoundValue::Item item = BooleanItem(value->ValueAsText());
    // The item holds a bool only when the text was one of the locale's literals; otherwise its
    // string is passed on.
    if (const bool* truth = std::get_if<bool>(&item)) return FoundValue::Boolean(*truth);
    return FoundValue::Text(std::get<std::string>(item));
  }
  case ValueKind::Text:
    break;
  }
  return FoundValue::Text(value->ValueAsText().Utf8());
}

// A Number entry whose GetReal fails falls through to its text instead of being dropped.
FoundValue::Item ListItem(ValueKind kind, QORIValue& item) {
  QORUnicodeString text;
  item.GetText(text);
  if (kind == ValueKind::Boolean) return BooleanItem(text);
  double number = 0.0;
  if (kind == ValueKind::Number && SUCCEEDED(item.GetReal(number))) return number;
  return text.Utf8();
}

/// A list the parameter lacks reads as an empty one: both mean no entries.
FoundValue ListField(QORIPLMParameter& parameter, HRESULT (QORIPLMParameter::*getter)(QORIList_var&)) {
  QORIList_var list;
  if (FAILED((parameter.*getter)(list)) || !list) return FoundValue::List({});
  // The kind comes from the parameter, not from the entries, so one lookup serves the whole list.
  const ValueKind kind = KindOf(parameter);
  std::vector<FoundValue::Item> items;
  // Positions in this list run from 1 to Size() inclusive.
  for (int position = 1; position <= list->Size(); ++position) {
    QORIValue_var item;
    if (FAILED(list->GetItem(position, item)) || !item) {
      // An unreadable entry becomes an empty string, so that the count and the places of later
      // entries stay right.
      items.emplace_back(std::string());
      continue;
    }
    items.push_back(ListItem(kind, *item));
  }
  return FoundValue::List(std::move(items));
}

FoundValue TextField(QORIPLMParameter& parameter, HRESULT (QORIPLMParameter::*getter)(QORUnicodeString&)) {
  QORUnicodeString text;
  if (FAILED((parameter.*getter)(text))) return FoundValue::None();
  return FoundValue::Text(text.Utf8());
}

struct Limits {
  double min = 0.0;
  int minMode = 0;
  double max = 0.0;
  int maxMode = 0;
};

// One GetLimits call fills all four values and the field picks one. Names other than min, minMode
// and maxMode read as max, so the caller must filter them.
FoundValue LimitField(QORIPLMParameter& parameter, std::string_view field) {
  Limits limits;
  if (FAILED(parameter.GetLimits(limits.min, limits.minMode, limits.max, limits.maxMode))) return FoundValue::None();
  if (field == "minMode") return FoundValue::Number(limits.minMode);
  if (field == "maxMode") return FoundValue::Number(limits.maxMode);
  const bool isMin = field == "min";
  FoundValue value = FoundValue::Number(isMin ? limits.min : limits.max);
  const int mode = isMin ? limits.minMode : limits.maxMode;
  // The limit's own mode decides: a limit with mode 0 goes through OrNone, and with another mode
  // it is returned as it is.
  return mode == 0 ? value.OrNone() : value;
}

/// Tolerances and precisions: min, max and percent of one getter, none when it fails.
FoundValue BoundField(QORIPLMParameter& parameter, HRESULT (QORIPLMParameter::*getter)(double&, double&, bool&),
                      std::string_view part) {
  double min = 0.0;
  double max = 0.0;
  bool percent = false;
  if (FAILED((parameter.*getter)(min, max, percent))) return FoundValue::None();
  if (part == "Min") return FoundValue::Number(min);
  if (part == "Max") return FoundValue::Number(max);
  // Reached for every part but Min and Max, so a misspelt part would read as the percent flag.
  return FoundValue::Boolean(percent);
}

} // namespace

// Accepts the parameter itself or an instance whose reference is one. The result is null for a
// null object, an object of neither sort, or a reference that cannot be read, so callers must test
// it.
QORIPLMParameter_var ParameterOf(QORBaseUnknown* object) {
  if (!object) return nullptr;
  QORIPLMParameter_var parameter(object);
  if (parameter) return parameter;
  QORIPLMNavInstance_var instance(object);
  QORBaseUnknown_var reference;
  if (!instance || FAILED(instance->GetReference(reference)) || !reference) return nullptr;
  return QORIPLMParameter_var(reference.get());
}

FoundValue ReadParameterField(QORIPLMParameter& parameter, std::string_view field) {
  if (field == "value") return ValueField(parameter);
  if (field == "hasValue") {
    QORIValue_var value;
    // GetValue runs before the handle is tested, and success with an empty handle still counts as
    // no value.
    return FoundValue::Boolean(SUCCEEDED(parameter.GetValue(value)) && value);
  }
  if (field == "valueMode") {
    int mode = 0;
    if (FAILED(parameter.GetValueMode(mode))) return FoundValue::None();
    return FoundValue::Number(mode);
  }
  if (field == "title") return TextField(parameter, &QORIPLMParameter::GetTitle);
  if (field == "role") return TextField(parameter, &QORIPLMParameter::GetRole);
  if (field == "description") return TextField(parameter, &QORIPLMParameter::GetDescription);
  if (field == "displayUnit") return TextField(parameter, &QORIPLMParameter::GetDisplayUnitSymbol);
  if (field == "min" || field == "max" || field == "minMode" || field == "maxMode") return LimitField(parameter, field);
  // Cutting the prefix leaves the part BoundField expects: "tolMin" becomes "Min", and
  // "precPercent" below loses four letters to become "Percent".
  if (field.starts_with("tol")) return BoundField(parameter, &QORIPLMParameter::GetTolerances, field.substr(3));
  if (field.starts_with("prec")) return BoundField(parameter, &QORIPLMParameter::GetPrecisions, field.substr(4));
  if (field == "authorized") return ListField(parameter, &QORIPLMParameter::GetAuthorizedValues);
  if (field == "multiple") return ListField(parameter, &QORIPLMParameter::GetMultipleValues);
  // The formula fields end up here too, since they need the product and a path; test
  // IsFormulaField first and use ReadFormulaField for them.
  return FoundValue::None();
}

bool IsFormulaField(std::string_view field) {
  return field == "formula" || field == "formulaState";
}

// Any field but formulaState is answered with the formula, and an empty formula reads as none.
FoundValue ReadFormulaField(const qor::Product& product, const std::string& path, std::string_view field) {
  const qor::FormulaReport report = qor::ReportFormula(product, path);
  if (field == "formulaState") return FoundValue::Text(report.state);
  return report.formula.empty() ? FoundValue::None() : FoundValue::Text(report.formula);
}

} // namespace zundrel
