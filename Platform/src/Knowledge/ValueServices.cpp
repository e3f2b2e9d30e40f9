// The knowledge services on numbers, units, type tests and string formats.
#include "Parameters/QORParameterServices.h"

#include "Knowledge/KnowledgeTypes.h"
#include "Knowledge/NumberText.h"
#include "Knowledge/ParameterDictionary.h"
#include "Knowledge/ValueText.h"
#include "Platform/ProductModel.h"
#include "Product/ModelParameter.h"
#include "Product/ParameterPort.h"
#include "Product/ProductData.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string_view>

namespace {

// Carries out the contract's value services by way of the number, unit and type helpers, and
// reports failures as false, E_FAIL or E_INVALIDARG. A conversion goes from the magnitude's type
// node to its definition, then to a unit, whose factor is applied last. Decimals and format
// defaults come from the settings of the current product; without a product they become three
// decimals and E_FAIL. The only state that changes between calls is the unit remembered by UnitOf.
const qor::MagnitudeDefinition* MagnitudeOf(const QORICkeMagnitude_var& magnitude) {
  const qor::TypeNode* node = qor::TypeNode::Of(magnitude.get());
  return node ? node->Magnitude() : nullptr;
}

/// The unit of that symbol in `definition`, or in any magnitude without one. The unit found last
/// is tried first: a list of many numbers converts them all into one unit. The table never
/// changes, so a unit found once stays right.
const qor::UnitDefinition* UnitOf(const qor::MagnitudeDefinition* definition, std::string_view symbol) {
  if (!definition) return qor::FindAnyUnit(symbol);
  // Threads may overwrite each other's unit here. That costs only a new search, because the
  // remembered unit is used only after the checks below.
  static std::atomic<const qor::UnitDefinition*> last{nullptr};
  const qor::UnitDefinition* unit = last.load(std::memory_order_relaxed);
  const qor::UnitDefinition* first = definition->units.data();
  // With "mm" remembered from Length, a request for "mm" in Mass must still fail, so the unit has
  // to lie inside this magnitude's own array. The std function objects order pointers into
  // different arrays, which the built-in operators leave unspecified.
  const bool ofThisMagnitude =
      unit && std::greater_equal<>()(unit, first) && std::less<>()(unit, first + definition->units.size());
  if (ofThisMagnitude && unit->symbol == symbol) return unit;
  unit = definition->FindUnit(symbol);
  if (unit) last.store(unit, std::memory_order_relaxed);
  return unit;
}

} // namespace

const QORUnicodeString QORPLMParameterPrivateServices::_usParameterPort(qor::kParameterPortTypeName);

QORCke::Boolean QORCkeValueServices::IsNumerical(const QORUnicodeString& text, double& value) {
  std::optional<qor::NumberWithUnit> number = qor::ParseNumberWithUnit(text.Utf8());
  // The number comes back in MKS units: "12 mm" gives 12 * 1 / 1000 = 0.012. A refused text sets
  // 0.0, so only the return value tells it from a real zero.
  value = number ? number->MKS() : 0.0;
  return number.has_value();
}

QORUnicodeString QORCkeValueServices::AddUnitExtension(const QORUnicodeString& text, const QORUnicodeString& symbol) {
  // Any unit of the table at the end counts, not just `symbol`: "5cm" with "mm" stays "5cm", while
  // "5" becomes "5mm".
  if (symbol.IsEmpty() || qor::EndsWithUnitSymbol(text.Utf8())) return text;
  return text + symbol;
}

HRESULT QORCkeValueServices::MKSToUnitGivenBySymbol(double value, const QORUnicodeString& symbol, double& result,
                                                    const QORICkeMagnitude_var& magnitude) {
  // On E_FAIL the caller is left with the unconverted value.
  result = value;
  const qor::MagnitudeDefinition* definition = MagnitudeOf(magnitude);
  const qor::UnitDefinition* unit = nullptr;
  if (symbol.IsEmpty()) {
    // An empty symbol means the magnitude's first unit: for Length that is mm, so 0.012 becomes
    // 0.012 * 1000 / 1 = 12. Without a magnitude there is no default, and the call fails.
    unit = definition ? &definition->DefaultUnit() : nullptr;
  } else {
    unit = UnitOf(definition, symbol.Utf8());
  }
  if (!unit) return E_FAIL;
  result = unit->FromMKS(value);
  return S_OK;
}

QORCke::Boolean QORCkeValueServices::TypeIsCompliant(QORIType* type, const QORUnicodeString& text) {
  const qor::TypeNode* node = qor::TypeNode::Of(type);
  return node && qor::IsCompliantText(*node, text.Utf8());
}

int QORCkeNumbersDisplay::GetRWDecimalsNbProperty(const QORICkeMagnitude_var& magnitude) {
  constexpr int defaultDecimals = 3;
  const qor::MagnitudeDefinition* definition = MagnitudeOf(magnitude);
  qor::Product* product = qor::Product::Current();
  if (!definition || !product) return defaultDecimals;
  for (const auto& [name, decimals] : product->GetSettings().decimals) {
    // The first setting whose name matches wins, and its number is returned as it stands.
    if (qor::EqualsIgnoringCase(name, definition->name)) return decimals;
  }
  return defaultDecimals;
}

// The last two arguments have no effect. `decimals` is an upper limit, as trailing zeros are
// dropped: 2.5 with 3 decimals gives "2.5".
QORUnicodeString QORCkeNumbersDisplay::DoubleToUString(double value, int decimals, int, bool) {
  return QORUnicodeString(qor::FormatFixed(value, decimals));
}

char* QORCkeNumbersDisplay::DoubleToString(double value, int decimals, int, bool) {
  std::string text = qor::FormatFixed(value, decimals);
  // The caller owns the copy and must release it with free, not delete. It is null when memory
  // runs out.
  char* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

bool QORPLMParameterPrivateServices::IsaKindOf(const QORIType_var& type, const char* name) {
  if (!type || !name) return false;
  if (const qor::TypeNode* node = qor::TypeNode::Of(type.get())) return node->IsKindOfName(name);
  // A type without a node is compared by its own name only, so the name of a base does not match.
  return qor::EqualsIgnoringCase(type->GetName().Utf8(), name);
}

bool QORPLMParameterPrivateServices::TypeIsCompliant(const QORICkeType_var& type, const QORUnicodeString& text) {
  return QORCkeValueServices::TypeIsCompliant(type.get(), text);
}

namespace {

// As IsRangeConsistent uses them, 0 is no limit and 2 a limit whose own value is excluded; 1 and 3
// both count as included.
bool IsLimitMode(int mode) {
  return mode >= 0 && mode <= 3;
}
bool IsExcluded(int mode) {
  return mode == 2;
}

} // namespace

bool QORPLMParameterPrivateServices::IsRangeConsistent(double min, int minMode, double max, int maxMode) {
  if (!IsLimitMode(minMode) || !IsLimitMode(maxMode)) return false;
  // NaN compares false with everything, so it would pass the tests below as a consistent limit. On
  // a side without a limit its value does not matter.
  if ((minMode != 0 && std::isnan(min)) || (maxMode != 0 && std::isnan(max))) return false;
  if (minMode == 0 || maxMode == 0) return true;
  if (min > max) return false;
  // Equal limits leave one value: 5 to 5 is consistent with modes 1 and 1, but empty with 1 and 2.
  return !(min == max && (IsExcluded(minMode) || IsExcluded(maxMode)));
}

HRESULT QORPLMParameterPrivateServices::GetParameterInternalName(const QORIPLMParameter_var& parameter,
                                                                 QORUnicodeString& name) {
  qor::ProductNode* node = qor::NodeOf(parameter.get());
  // A port answers with the name of its target. The null check comes after this step so that it
  // also covers a port without a target.
  if (auto* port = dynamic_cast<qor::ParameterPort*>(node)) node = port->Target();
  if (!node) return E_INVALIDARG;
  name = QORUnicodeString(node->Id());
  return S_OK;
}

HRESULT QORPLMParameterPrivateServices::GetAggregatingObject(const QORIPLMParameter_var& parameter,
                                                             QORBaseUnknown_var& owner) {
  // Cleared first, so that an invalid parameter leaves no earlier owner behind. A port is not
  // followed to its target here, unlike in GetParameterInternalName.
  owner = nullptr;
  qor::ProductNode* node = qor::NodeOf(parameter.get());
  if (!node) return E_INVALIDARG;
  return node->GetOwnerObject(owner);
}

HRESULT QORPLMParameterStringFormats::GetDefaultValue(const QORUnicodeString& format, QORUnicodeString& text) {
  // The text is emptied before the lookups, so both E_FAIL paths return it empty.
  text = QORUnicodeString();
  qor::Product* product = qor::Product::Current();
  if (!product) return E_FAIL;
  auto found = product->GetSettings().formats.find(format.Utf8());
  if (found == product->GetSettings().formats.end()) return E_FAIL;
  text = QORUnicodeString(found->second.defaultValue);
  return S_OK;
}
