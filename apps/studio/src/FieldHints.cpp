// What a field of the edit panel expects, in words.
#include "FieldHints.h"

#include "ParameterModel.h"

#include <QCoreApplication>

#include <algorithm>
#include <array>
#include <string_view>

namespace studio {

namespace {

// Finds words for what a refused field accepts and joins them with what was typed. ExpectedInField
// goes from the field's name to the type of its parameter; ExpectedOfType goes from that type to a
// text, by fixed wording first, then by the unit symbols of the platform's dictionary, then by the
// pattern of a format in the product's settings. An empty result means there is no hint to give.
QString Tr(const char* text) {
  return QCoreApplication::translate("FieldHints", text);
}

/// Fields that hold a value of the parameter's own type; tolerances and precisions hold plain
/// numbers.
constexpr std::array<std::string_view, 5> kValueFields{"PlmParamValueEditor", "PlmParamMinimalValueEditor",
                                                       "PlmParamMaximalValueEditor", "PlmParamAuthValueEditor",
                                                       "PlmParamMultiValueEditor"};
// Matched by exact name, as are the value fields: a field in neither list gets no hint.
constexpr std::array<std::string_view, 4> kSpreadFields{"PlmParamToleranceMinEditor", "PlmParamToleranceMaxEditor",
                                                        "PlmParamPrecisionMinEditor", "PlmParamPrecisionMaxEditor"};

bool OneOf(const auto& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

/// The unit symbols of the magnitude behind a parameter type ("DensityParameter": "kg/m3,
/// g/cm3"), as the platform's table lists them; empty for a type without magnitude.
QString UnitSymbolsOf(const std::string& type) {
  constexpr std::string_view suffix = "Parameter";
  if (!type.ends_with(suffix)) return QString();
  QORIParmDictionary_var dictionary = QORCkeGlobalFunctions::GetParmDictionary();
  if (!dictionary) return QString();
  // "DensityParameter" has 16 characters and the suffix 9, so the first 7, "Density", are looked
  // up.
  const std::string name = type.substr(0, type.size() - suffix.size());
  QORICkeMagnitude_var magnitude(dictionary->FindTypeByName(name.c_str()));
  QORListValQORBaseUnknown_var* units = magnitude ? magnitude->ListUnits() : nullptr;
  QStringList symbols;
  // Positions in this list run from 1 to Size() inclusive, not from 0.
  for (int position = 1; units && position <= units->Size(); ++position) {
    QORICkeUnit_var unit((*units)[position]);
    if (unit) symbols << QString::fromStdString(unit->GetSymbol().Utf8());
  }
  return symbols.join(QStringLiteral(", "));
}

QString ExpectedOfType(const qor::Product& product, const std::string& type) {
  if (type == "LengthParameter") return Tr("a length: a number, optionally with a unit such as 12.5 mm");
  if (type == "AngleParameter") return Tr("an angle: a number, optionally with a unit such as 90 deg");
  if (type == "MassParameter") return Tr("a mass: a number, optionally with a unit such as 2.5 kg");
  if (type == "TimeParameter") return Tr("a time: a number, optionally with a unit such as 30 s");
  if (type == "IntegerParameter") return Tr("an integer: digits with an optional sign, such as 12 or -3");
  if (type == "RealParameter") return Tr("a number such as 12.5 or -1e-3");
  if (type == "BooleanParameter") return Tr("true or false");
  // The other magnitudes of the unit table, by their units.
  const QString symbols = UnitSymbolsOf(type);
  // No symbols means the type is no known magnitude or lists no units; the formatted texts below
  // are tried next.
  if (!symbols.isEmpty()) return Tr("a number, optionally with one of the units %1").arg(symbols);
  constexpr std::string_view suffix = "FormattedStringParameter";
  // Strictly longer, so that a format name remains: "CodeFormattedStringParameter" gives "Code",
  // the key looked up in the settings.
  if (type.size() > suffix.size() && type.ends_with(suffix)) {
    auto format = product.GetSettings().formats.find(type.substr(0, type.size() - suffix.size()));
    if (format != product.GetSettings().formats.end() && !format->second.pattern.empty()) {
      return Tr("a text that matches the pattern %1").arg(QString::fromStdString(format->second.pattern));
    }
  }
  return QString();
}

} // namespace

QString ExpectedInField(const qor::Product& product, const std::string& parameterPath, const std::string& field) {
  // Answered before the product is searched, because these fields expect a plain number whatever
  // the parameter's type.
  if (OneOf(kSpreadFields, field)) return Tr("a number such as 0.5 (a share of the value when % is ticked)");
  if (!OneOf(kValueFields, field)) return QString();
  QORBaseUnknown* node = product.Find(parameterPath);
  QORIPLMNavInstance_var instance(node);
  QORBaseUnknown_var shown(node);
  // A path may lead to an instance; the parameter is then asked of its reference, otherwise of the
  // node itself.
  if (instance && FAILED(instance->GetReference(shown))) return QString();
  QORIPLMParameter_var parameter(shown);
  QORIType_var type;
  if (!parameter || FAILED(parameter->GetType(type)) || !type) return QString();
  return ExpectedOfType(product, type->GetName().Utf8());
}

QString RefusalHint(const QString& typed, const QString& expected) {
  // With nothing but blanks typed there is nothing to quote, so only the expectation is given.
  if (typed.trimmed().isEmpty()) return Tr("Expected: %1.").arg(expected);
  // Both texts go in with one arg() call: typed text such as "50%2" is shown as typed, where
  // chained calls would replace its "%2".
  return Tr("\u201c%1\u201d is refused; expected: %2.").arg(typed, expected);
}

} // namespace studio
