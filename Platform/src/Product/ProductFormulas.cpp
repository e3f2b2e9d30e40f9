// The formulas of one product: compiled once, kept in a graph by what they read, and computed
// from the stored values of their inputs whenever someone asks how one stands.
#include "Product/ProductFormulas.h"

#include "Framework/QORDiagnostics.h"
#include "Product/ModelParameter.h"
#include "Product/NavigationInstance.h"
#include "Product/ProductData.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qor {

namespace {

using formula::ParameterKey;

ParameterKey KeyOf(const ModelParameter* parameter) {
  return static_cast<ParameterKey>(reinterpret_cast<std::uintptr_t>(parameter));
}

// A key is only ever made from a parameter of this product, which lives as long as the product.
ModelParameter* ParameterOf(ParameterKey key) {
  return reinterpret_cast<ModelParameter*>(static_cast<std::uintptr_t>(key));
}

std::vector<ModelParameter*> ParametersOf(const std::vector<ParameterKey>& keys) {
  std::vector<ModelParameter*> parameters;
  parameters.reserve(keys.size());
  for (ParameterKey key : keys)
    parameters.push_back(ParameterOf(key));
  return parameters;
}

/// The type of the values a parameter holds, as formulas see it; nothing for a type without
/// values.
std::optional<formula::ValueType> TypeOf(const ModelParameter& parameter) {
  const TypeNode& type = parameter.TypeInfo();
  switch (type.Kind()) {
  case ValueKind::Boolean:
    return formula::ValueType::Boolean();
  case ValueKind::String:
    return formula::ValueType::String();
  case ValueKind::Integer:
    return formula::ValueType::Integer();
  case ValueKind::Real:
    return formula::ValueType::Real();
  case ValueKind::Magnitude:
    return type.Magnitude() ? formula::ValueType::Of(*type.Magnitude()) : formula::ValueType::Real();
  case ValueKind::None:
    break;
  }
  return std::nullopt;
}

bool IsNumeric(ValueKind kind) {
  return kind == ValueKind::Integer || kind == ValueKind::Real || kind == ValueKind::Magnitude;
}

/// The parameter's limits as a result must keep them: mode 0 holds any, 2 excludes the bound.
formula::ResultLimits LimitsOf(const ParameterState& state) {
  formula::ResultLimits limits;
  if (state.min.mode != 0) {
    limits.min = state.min.value;
    limits.minIncluded = ReadLimitMode(state.min.mode) == 1;
  }
  if (state.max.mode != 0) {
    limits.max = state.max.value;
    limits.maxIncluded = ReadLimitMode(state.max.mode) == 1;
  }
  return limits;
}

StoredValue ValueOfResult(formula::FormulaValue& result, ValueKind kind) {
  if (kind == ValueKind::Boolean) return result.number != 0.0;
  if (kind == ValueKind::String) return std::move(result.text);
  return result.number;
}

} // namespace

bool SameAsComputed(const StoredValue& stored, const StoredValue& computed) {
  const double* a = std::get_if<double>(&stored);
  const double* b = std::get_if<double>(&computed);
  if (!a || !b) return stored == computed;
  if (*a == *b) return true;
  return std::fabs(*a - *b) <= 1e-9 * std::max(std::fabs(*a), std::fabs(*b));
}

HRESULT RaiseFormulaError(const formula::FormulaError& error, std::string_view path, std::string_view text) {
  const std::string_view key = error.key;
  const std::size_t slash = key.find('/');
  const std::string catalog(key.substr(0, slash));
  const std::string name(slash == std::string_view::npos ? key : key.substr(slash + 1));
  const QORUnicodeString message(error.Message(path, text));
  auto raised = QORHandle<QORError>::Adopt(new QORError(name.c_str(), catalog.c_str(), message));
  return QORError::GetReturn(2, raised.get(), nullptr, "ProductFormulas", __LINE__);
}

HRESULT RaiseFormulaError(const formula::FormulaError& error, const ModelParameter& parameter) {
  return RaiseFormulaError(error, parameter.Path(), parameter.State().formula.View());
}

/// A formula's names, found from its parameter: ids in the parameter's own object, paths from the
/// root. A navigation instance stands for the parameter it names.
class ProductFormulas::Names final : public formula::NameResolver {
public:
  Names(const ProductData& product, const ModelParameter& parameter) : _product(product), _parameter(parameter) {}

  std::optional<formula::ResolvedName> FindInOwnObject(std::string_view id) const override {
    ProductNode* owner = _parameter.Owner();
    return owner ? Resolve(owner->FindChild(id)) : std::nullopt;
  }

  std::optional<formula::ResolvedName> FindByPath(std::string_view path) const override {
    return Resolve(_product.Find(path));
  }

private:
  static std::optional<formula::ResolvedName> Resolve(ProductNode* node) {
    auto* parameter = dynamic_cast<ModelParameter*>(node);
    if (auto* instance = dynamic_cast<NavigationInstance*>(node)) parameter = instance->ResolvedParameter();
    if (!parameter) return std::nullopt;
    std::optional<formula::ValueType> type = TypeOf(*parameter);
    if (!type) return std::nullopt;
    return formula::ResolvedName{KeyOf(parameter), *type};
  }

  const ProductData& _product;
  const ModelParameter& _parameter;
};

ProductFormulas::ProductFormulas(ProductData& product) : _product(product), _commands(*this) {}

ProductFormulas::~ProductFormulas() = default;

formula::CompileResult ProductFormulas::Compile(const ModelParameter& parameter, std::string_view text) const {
  std::optional<formula::ValueType> wanted = TypeOf(parameter);
  if (!wanted) {
    formula::CompileResult refused;
    refused.error = {formula::kKind, 1, "the parameter holds no value for a formula to give"};
    return refused;
  }
  return formula::Compile(text, *wanted, Names(_product, parameter));
}

namespace {

std::vector<ParameterKey> KeysOf(const std::vector<formula::Reference>& references) {
  std::vector<ParameterKey> keys;
  keys.reserve(references.size());
  for (const formula::Reference& reference : references)
    keys.push_back(reference.key);
  return keys;
}

} // namespace

void ProductFormulas::Load(ModelParameter& parameter, std::string_view text) {
  formula::CompileResult compiled = Compile(parameter, text);
  Entry& entry = _entries[&parameter];
  if (compiled.formula) {
    _graph.LoadFormula(KeyOf(&parameter), KeysOf(compiled.formula->References()));
    entry = Entry{std::move(compiled.formula), {}, {}};
    return;
  }
  _graph.RemoveFormula(KeyOf(&parameter));
  entry = Entry{std::nullopt, std::move(compiled.error), std::move(compiled.references)};
}

void ProductFormulas::Forget(ModelParameter& parameter) {
  _graph.RemoveFormula(KeyOf(&parameter));
  _entries.erase(&parameter);
}

void ProductFormulas::Build(std::span<ModelParameter* const> parameters) {
  _entries.reserve(parameters.size());
  for (ModelParameter* parameter : parameters)
    Load(*parameter, parameter->State().formula.View());
  if (!_entries.empty()) _graph.FindCycles();
}

bool ProductFormulas::IsInvolved(const ModelParameter& parameter) const {
  return _graph.Holds(KeyOf(&parameter)) || _entries.contains(&parameter);
}

std::optional<formula::FormulaError> ProductFormulas::SetFormula(ModelParameter& parameter, std::string_view text) {
  formula::CompileResult compiled = Compile(parameter, text);
  if (!compiled.formula) return std::move(compiled.error);
  const std::vector<ParameterKey> cycle = _graph.SetFormula(KeyOf(&parameter), KeysOf(compiled.formula->References()));
  if (!cycle.empty()) {
    std::vector<std::string> paths;
    for (ParameterKey key : cycle)
      paths.push_back(ParameterOf(key)->Path());
    return formula::FormulaError{formula::kCycle, 0, formula::DescribeCycle(paths)};
  }
  _entries[&parameter] = Entry{std::move(compiled.formula), {}, {}};
  parameter.StoreFormula(text);
  return std::nullopt;
}

void ProductFormulas::RemoveFormula(ModelParameter& parameter) {
  Forget(parameter);
  parameter.StoreFormula({});
}

void ProductFormulas::FollowRestore(ModelParameter& parameter, const ParameterState& next) {
  if (parameter.State().formula == next.formula) return;
  if (next.formula.empty()) {
    Forget(parameter);
    return;
  }
  formula::CompileResult compiled = Compile(parameter, next.formula.View());
  if (!compiled.formula) {
    Load(parameter, next.formula.View());
    return;
  }
  // A state put back may close a cycle again (the undo of its mending): it is marked, not refused.
  const std::vector<ParameterKey> inputs = KeysOf(compiled.formula->References());
  if (!_graph.SetFormula(KeyOf(&parameter), inputs).empty()) {
    _graph.LoadFormula(KeyOf(&parameter), inputs);
    _graph.FindCycles();
  }
  _entries[&parameter] = Entry{std::move(compiled.formula), {}, {}};
}

std::string ProductFormulas::CycleText(const ModelParameter& parameter) const {
  std::vector<std::string> paths;
  for (ParameterKey key : _graph.CycleThrough(KeyOf(&parameter)))
    paths.push_back(ParameterOf(key)->Path());
  return formula::DescribeCycle(paths);
}

bool ProductFormulas::Evaluate(const ModelParameter& parameter, StoredValue& result,
                               formula::FormulaError& error) const {
  auto found = _entries.find(&parameter);
  if (found == _entries.end()) {
    error = {formula::kSyntax, 0, "the parameter has no formula"};
    return false;
  }
  const Entry& entry = found->second;
  if (!entry.compiled) {
    error = entry.refusal;
    return false;
  }
  if (_graph.IsOnCycle(KeyOf(&parameter))) {
    error = {formula::kCycle, 0, CycleText(parameter)};
    return false;
  }
  const std::vector<formula::Reference>& references = entry.compiled->References();
  std::vector<StoredValue> values;
  values.reserve(references.size());
  std::vector<formula::FormulaInput> inputs;
  inputs.reserve(references.size());
  for (const formula::Reference& reference : references) {
    const OptionalValue& value = ParameterOf(reference.key)->State().value;
    if (!value) {
      error = {formula::kDomain, reference.column, reference.name + " has no value"};
      return false;
    }
    values.push_back(*value);
    if (const bool* truth = std::get_if<bool>(&values.back()))
      inputs.push_back(formula::FormulaInput::Boolean(*truth));
    else if (const double* number = std::get_if<double>(&values.back()))
      inputs.push_back(formula::FormulaInput::Number(*number));
    else
      inputs.push_back(formula::FormulaInput::Text(std::get<std::string>(values.back())));
  }
  const ValueKind kind = parameter.TypeInfo().Kind();
  const formula::ResultLimits limits = LimitsOf(parameter.State());
  formula::FormulaValue value;
  if (!entry.compiled->Evaluate(inputs, value, &error, IsNumeric(kind) ? &limits : nullptr)) return false;
  result = ValueOfResult(value, kind);
  return true;
}

FormulaStanding ProductFormulas::Standing(const ModelParameter& parameter) const {
  FormulaStanding standing;
  if (!HasFormula(parameter)) return standing;
  StoredValue computed;
  if (!Evaluate(parameter, computed, standing.mark)) {
    standing.state = FormulaStanding::State::Marked;
    return standing;
  }
  const OptionalValue& stored = parameter.State().value;
  standing.state =
      stored && SameAsComputed(*stored, computed) ? FormulaStanding::State::Ok : FormulaStanding::State::Stale;
  standing.computed = std::move(computed);
  return standing;
}

std::vector<ModelParameter*> ProductFormulas::Inputs(const ModelParameter& parameter) const {
  auto found = _entries.find(&parameter);
  if (found == _entries.end()) return {};
  const Entry& entry = found->second;
  return ParametersOf(KeysOf(entry.compiled ? entry.compiled->References() : entry.references));
}

std::vector<ModelParameter*> ProductFormulas::Readers(const ModelParameter& parameter) const {
  return ParametersOf(_graph.Readers(KeyOf(&parameter)));
}

std::vector<ModelParameter*> ProductFormulas::RecomputeOrder(std::span<ModelParameter* const> changed) const {
  std::vector<ParameterKey> keys;
  keys.reserve(changed.size());
  for (const ModelParameter* parameter : changed)
    keys.push_back(KeyOf(parameter));
  return ParametersOf(_graph.RecomputeOrder(keys));
}

std::vector<ModelParameter*> ProductFormulas::WholeOrder() const {
  return ParametersOf(_graph.WholeOrder());
}

} // namespace qor
