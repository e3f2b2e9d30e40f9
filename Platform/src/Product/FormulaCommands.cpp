// The recompute that ends every command that changes a product, and the check of what the
// module's commands write onto parameters with formulas.
#include "Product/FormulaCommands.h"

#include "Platform/ProductChanges.h"
#include "Platform/ProductModel.h"
#include "Product/ModelParameter.h"
#include "Product/ProductData.h"
#include "Product/ProductFormulas.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace qor {

namespace {

/// A recompute names at most this many of the parameters it comes from.
constexpr std::size_t kCausesNamed = 3;

/// Sets a flag for as long as it lives.
class Raised {
public:
  explicit Raised(bool& flag) : _flag(flag) { _flag = true; }
  ~Raised() { _flag = false; }
  Raised(const Raised&) = delete;
  Raised& operator=(const Raised&) = delete;

private:
  bool& _flag;
};

void AddCause(std::vector<ModelParameter*>& causes, ModelParameter* cause) {
  if (causes.size() < kCausesNamed && std::find(causes.begin(), causes.end(), cause) == causes.end())
    causes.push_back(cause);
}

/// "from Length, Arm/Width": ids in the recomputed parameter's own object, paths elsewhere, as a
/// formula names them.
std::string CauseText(const ModelParameter& recomputed, const std::vector<ModelParameter*>& causes) {
  std::string text;
  for (const ModelParameter* cause : causes) {
    text += text.empty() ? "from " : ", ";
    text += cause->Owner() == recomputed.Owner() ? cause->Id() : cause->Path();
  }
  return text;
}

std::string ValueText(const ModelParameter& parameter, const StoredValue& value) {
  return ValueAsText(value, ValueRule::Of(parameter.TypeInfo()));
}

} // namespace

FormulaCommands::FormulaCommands(ProductFormulas& formulas) : _formulas(formulas) {}

FormulaCommands::~FormulaCommands() = default;

FormulaCommands::Before FormulaCommands::BeforeOf(const ParameterState& state) {
  return Before{state.value, state.min, state.max, state.formula, state.valueMode};
}

bool FormulaCommands::Changed(const Before& before, const ParameterState& now) {
  return !(before.value == now.value) || !(before.min == now.min) || !(before.max == now.max) ||
         before.formula != now.formula || before.valueMode != now.valueMode;
}

void FormulaCommands::Begin() {
  ++_depth;
}

std::size_t FormulaCommands::End() {
  if (_depth == 0 || --_depth > 0) return 0;
  std::vector<ModelParameter*> changed = std::exchange(_forced, {});
  for (const auto& [parameter, before] : _touched) {
    if (Changed(before, parameter->State()) && std::find(changed.begin(), changed.end(), parameter) == changed.end())
      changed.push_back(parameter);
  }
  _touched.clear();
  _touchedIndex.clear();
  if (changed.empty()) return 0;
  const std::vector<ModelParameter*> order = _formulas.RecomputeOrder(changed);
  return Recompute(order, &changed);
}

void FormulaCommands::BeginModuleCommand() {
  _moduleCommands.emplace_back();
}

void FormulaCommands::BeforeChange(ModelParameter& parameter) {
  if (_depth == 0 || _recomputing || !_formulas.IsInvolved(parameter)) return;
  if (!_moduleCommands.empty() && _formulas.HasFormula(parameter)) {
    auto& values = _moduleCommands.back();
    if (std::none_of(values.begin(), values.end(), [&](const auto& noted) { return noted.first == &parameter; }))
      values.emplace_back(&parameter, parameter.State().value);
  }
  if (_touchedIndex.insert(&parameter).second) _touched.emplace_back(&parameter, BeforeOf(parameter.State()));
}

void FormulaCommands::Touch(ModelParameter& parameter) {
  if (_depth > 0) _forced.push_back(&parameter);
}

bool FormulaCommands::EndModuleCommand() {
  if (_moduleCommands.empty()) return false;
  const auto values = std::move(_moduleCommands.back());
  _moduleCommands.pop_back();
  for (const auto& [parameter, before] : values) {
    const OptionalValue& now = parameter->State().value;
    if (now == before || (now && before && SameAsComputed(*before, *now))) continue;
    StoredValue computed;
    formula::FormulaError error;
    const bool computes = _formulas.Evaluate(*parameter, computed, error);
    if (now && computes && SameAsComputed(*now, computed)) continue;
    std::string what = "its value is the formula's to give";
    if (now) {
      what += " (" + ValueText(*parameter, *now) + " written";
      what += computes ? ", the formula gives " + ValueText(*parameter, computed) + ")" : ")";
    }
    const formula::FormulaError driven{formula::kDriven, 0,
                                       what + ": remove the formula to give it a value of its own"};
    RaiseFormulaError(driven, *parameter);
    return true;
  }
  return false;
}

std::size_t FormulaCommands::RecomputeAll() {
  return Recompute(_formulas.WholeOrder(), nullptr);
}

std::size_t FormulaCommands::Recompute(std::span<ModelParameter* const> order,
                                       const std::vector<ModelParameter*>* changed) {
  const Raised recomputing(_recomputing);
  std::unordered_set<const ModelParameter*> changedSet;
  if (changed) changedSet.insert(changed->begin(), changed->end());
  // What each recomputed formula comes from: the parameters the command changed that it reads,
  // directly or through other formulas recomputed before it.
  std::unordered_map<const ModelParameter*, std::vector<ModelParameter*>> causes;
  std::size_t written = 0;
  for (ModelParameter* parameter : order) {
    std::vector<ModelParameter*> from;
    if (changed) {
      for (ModelParameter* input : _formulas.Inputs(*parameter)) {
        if (changedSet.contains(input)) {
          AddCause(from, input);
        } else if (auto found = causes.find(input); found != causes.end()) {
          for (ModelParameter* cause : found->second)
            AddCause(from, cause);
        }
      }
    }
    StoredValue value;
    formula::FormulaError error;
    const bool computed = _formulas.Evaluate(*parameter, value, error);
    if (changed && !from.empty()) causes.emplace(parameter, from);
    if (!computed) {
      RaiseFormulaError(error, *parameter);
      continue;
    }
    const OptionalValue& stored = parameter->State().value;
    if (stored && *stored == value) continue;
    std::vector<std::string> arguments{ValueText(*parameter, value)};
    if (!from.empty()) arguments.push_back(CauseText(*parameter, from));
    parameter->StoreRecomputed(std::move(value), std::move(arguments));
    ++written;
  }
  return written;
}

// ---- The module's commands ----

std::unique_ptr<ModuleCommandFormulas> ModuleCommandFormulas::Open() {
  Product* product = Product::Current();
  if (!product || !product->Data().formulas) return nullptr;
  std::unique_ptr<ModuleCommandFormulas> opened(new ModuleCommandFormulas());
  const std::shared_ptr<ProductFormulas>& formulas = product->Data().formulas;
  opened->_formulas = formulas;
  // Without formulas the command cannot write over one: nothing need be kept to take it back.
  if (formulas->HasAny()) opened->_recording = std::make_unique<ChangeRecording>(*product);
  formulas->Commands().Begin();
  formulas->Commands().BeginModuleCommand();
  return opened;
}

ModuleCommandFormulas::~ModuleCommandFormulas() {
  Close();
}

void ModuleCommandFormulas::Close() {
  const std::shared_ptr<ProductFormulas> formulas = _formulas.lock();
  _formulas.reset();
  if (!formulas) return;
  FormulaCommands& commands = formulas->Commands();
  const bool refused = commands.EndModuleCommand();
  if (_recording) {
    const ProductChange change = _recording->Finish();
    _recording.reset();
    if (refused) change.Undo();
  }
  commands.End();
}

} // namespace qor
