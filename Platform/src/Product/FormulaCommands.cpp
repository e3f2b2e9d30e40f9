// The recompute that ends every command that changes a product, and the check of what the
// module's commands write onto parameters with formulas.
#include "Product/FormulaCommands.h"

#include "Formula/KeyIndex.h"
#include "Platform/ProductChanges.h"
#include "Platform/ProductModel.h"
#include "Product/ModelParameter.h"
#include "Product/ProductData.h"
#include "Product/ProductFormulas.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

namespace qor {

namespace {

/// A recompute names at most this many of the parameters it comes from.
constexpr std::size_t kCausesNamed = 3;

/// How far ahead of the formula it computes a recompute fetches what the next ones will read.
constexpr std::size_t kAhead = 8;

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

/// "from Length, Arm/Width": ids in the recomputed parameter's own object, paths elsewhere, as a
/// formula names them.
std::string CauseText(const ModelParameter& recomputed, std::span<ModelParameter* const> causes) {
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
      // Appended piece by piece: GCC 12 at -O3 warns falsely (-Wrestrict) on a literal joined to a
      // temporary string.
      what += " (";
      what += ValueText(*parameter, *now);
      what += " written";
      if (computes) {
        what += ", the formula gives ";
        what += ValueText(*parameter, computed);
      }
      what += ')';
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

namespace {

/// What a recomputed formula comes from, held in place (a few parameters at most).
struct Causes {
  std::array<ModelParameter*, kCausesNamed> parameters{};
  std::size_t count = 0;

  void Add(ModelParameter* cause) {
    if (count == kCausesNamed ||
        std::find(parameters.begin(), parameters.begin() + count, cause) != parameters.begin() + count)
      return;
    parameters[count++] = cause;
  }
  bool operator==(const Causes&) const = default;
};

formula::ParameterKey KeyOfParameter(const ModelParameter* parameter) {
  return static_cast<formula::ParameterKey>(reinterpret_cast<std::uintptr_t>(parameter));
}

} // namespace

std::size_t FormulaCommands::Recompute(std::span<ModelParameter* const> order,
                                       const std::vector<ModelParameter*>* changed) {
  const Raised recomputing(_recomputing);
  formula::KeyIndex changedIndex;
  if (changed) {
    for (const ModelParameter* parameter : *changed)
      changedIndex.Insert(KeyOfParameter(parameter), 0);
  }
  // What each recomputed formula comes from: the parameters the command changed that it reads,
  // directly or through other formulas recomputed before it. Formulas down a chain share one set:
  // each set is kept once, and its text made once for the formulas of one object.
  std::vector<Causes> causes;
  if (changed) _formulas.BeginNotes();
  struct {
    std::uint32_t set = formula::KeyIndex::kNone;
    const ProductNode* owner = nullptr;
    std::string text;
  } lastCause;
  std::size_t written = 0;
  for (std::size_t place = 0; place < order.size(); ++place) {
    ModelParameter* parameter = order[place];
    // A long recompute finds each formula's entry in a table far larger than the cache, and its
    // steps in blocks of their own, a miss each: those of the formulas a few places ahead are
    // fetched meanwhile, the steps once the entry's place has come in.
    if (place + kAhead < order.size()) _formulas.Prefetch(*order[place + kAhead]);
    if (place + kAhead / 2 < order.size()) _formulas.PrefetchFormula(*order[place + kAhead / 2]);
    StoredValue value;
    formula::FormulaError error;
    std::span<const formula::Reference> references;
    const bool computed = _formulas.Evaluate(*parameter, value, error, &references);
    Causes from;
    if (changed) {
      for (const formula::Reference& reference : references) {
        if (changedIndex.Find(reference.key) != formula::KeyIndex::kNone) {
          from.Add(ProductFormulas::ParameterOfKey(reference.key));
        } else if (const std::uint32_t found = _formulas.NoteOf(*ProductFormulas::ParameterOfKey(reference.key));
                   found != formula::KeyIndex::kNone) {
          for (std::size_t i = 0; i < causes[found].count; ++i)
            from.Add(causes[found].parameters[i]);
        }
      }
      if (from.count > 0) {
        if (causes.empty() || !(causes.back() == from)) causes.push_back(from);
        _formulas.Note(*parameter, static_cast<std::uint32_t>(causes.size() - 1));
      }
    }
    if (!computed) {
      RaiseFormulaError(error, *parameter);
      continue;
    }
    const OptionalValue& stored = parameter->State().value;
    if (stored && *stored == value) continue;
    // Recompute All brings stale values up to date: a value its formula gives but for the last
    // bits of rounding stays, rather than a revision of noise.
    if (!changed && stored && SameAsComputed(*stored, value)) continue;
    std::vector<std::string> arguments;
    arguments.reserve(2);
    arguments.push_back(ValueText(*parameter, value));
    if (from.count > 0) {
      const auto set = static_cast<std::uint32_t>(causes.size() - 1);
      if (lastCause.set != set || lastCause.owner != parameter->Owner()) {
        lastCause.set = set;
        lastCause.owner = parameter->Owner();
        lastCause.text = CauseText(*parameter, std::span<ModelParameter* const>(from.parameters.data(), from.count));
      }
      arguments.push_back(lastCause.text);
    }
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
