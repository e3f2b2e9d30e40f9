// The formulas of one product: compiled once, kept in a graph by what they read, and computed
// from the stored values of their inputs whenever someone asks how one stands.
#include "Product/ProductFormulas.h"

#include "Framework/QORDiagnostics.h"
#include "Product/ModelParameter.h"
#include "Product/NavigationInstance.h"
#include "Product/ProductData.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <exception>
#include <memory>
#include <thread>

namespace qor {

namespace {

using formula::ParameterKey;

// The parameter's address serves as its key, so that ParameterOf can turn it back without a
// lookup. The key means nothing once the parameter is gone.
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
    // A magnitude type that names no magnitude is treated as a plain real number.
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
  // A bound is left unset for mode 0. A minimum of 5 with mode 2 gives min 5 and minIncluded
  // false, so exactly 5 is refused; stored mode 3 counts as included through ReadLimitMode.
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

// Formula results carry truth values as numbers, so anything but 0 becomes true. A text is moved
// out, which leaves `result` spent; all numeric kinds come back as a double.
StoredValue ValueOfResult(formula::FormulaValue& result, ValueKind kind) {
  if (kind == ValueKind::Boolean) return result.number != 0.0;
  if (kind == ValueKind::String) return std::move(result.text);
  return result.number;
}

} // namespace

// Numbers match within a billionth of the larger one: 1000 and 1000.0000005 differ by 0.0000005,
// under the allowed 0.000001. Against 0 only an exact 0 matches, because the allowance shrinks
// with the values. Other kinds must be equal.
bool SameAsComputed(const StoredValue& stored, const StoredValue& computed) {
  const double* a = std::get_if<double>(&stored);
  const double* b = std::get_if<double>(&computed);
  if (!a || !b) return stored == computed;
  // Also settles equal infinities, whose difference is not a number and would fail the test below.
  if (*a == *b) return true;
  return std::fabs(*a - *b) <= 1e-9 * std::max(std::fabs(*a), std::fabs(*b));
}

// Splits the error's key at its first slash: "A/B" gives catalog A and name B. A key without a
// slash serves as both.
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
  // Keeps references only, so it must not outlive the product or the parameter; Compile uses it as
  // a temporary for one call.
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
    // A null node passes through both casts as null, so a failed lookup simply ends as an
    // unresolved name.
    auto* parameter = dynamic_cast<ModelParameter*>(node);
    if (auto* instance = dynamic_cast<NavigationInstance*>(node)) parameter = instance->ResolvedParameter();
    if (!parameter) return std::nullopt;
    std::optional<formula::ValueType> type = TypeOf(*parameter);
    // A parameter whose type has no values cannot be read by a formula and counts as not found.
    if (!type) return std::nullopt;
    return formula::ResolvedName{KeyOf(parameter), *type};
  }

  const ProductData& _product;
  const ModelParameter& _parameter;
};

ProductFormulas::ProductFormulas(ProductData& product) : _product(product), _commands(*this) {}

ProductFormulas::~ProductFormulas() = default;

// The pointer leads into _entries and is good only until EntryFor makes that vector grow.
const ProductFormulas::Entry* ProductFormulas::Find(const ModelParameter& parameter) const {
  const std::uint32_t place = _entryIndex.Find(KeyOf(&parameter));
  return place == formula::KeyIndex::kNone ? nullptr : &_entries[place];
}

// Offers the index a free place, or the one past the end, and gets back the place the key really
// has. With three entries and place 1 free, a new parameter gets place 1, while a known one keeps
// its own. The reference is good until another entry is added.
ProductFormulas::Entry& ProductFormulas::EntryFor(const ModelParameter& parameter) {
  const std::uint32_t next = _freeEntries.empty() ? static_cast<std::uint32_t>(_entries.size()) : _freeEntries.back();
  const std::uint32_t place = _entryIndex.Insert(KeyOf(&parameter), next);
  // The key was known already, so the offered place stays free.
  if (place != next) return _entries[place];
  if (_freeEntries.empty())
    _entries.emplace_back();
  else
    _freeEntries.pop_back();
  return _entries[place];
}

// Reads the product and changes nothing here, which lets Build call it from several threads at
// once.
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

// Stores an entry even when the text does not compile: the refusal and the references found are
// kept, so that Evaluate can report why and References can still name them.
void ProductFormulas::Load(ModelParameter& parameter, std::string_view text) {
  formula::CompileResult compiled = Compile(parameter, text);
  Entry& entry = EntryFor(parameter);
  if (compiled.formula) {
    _graph.LoadFormula(KeyOf(&parameter), KeysOf(compiled.formula->References()));
    entry = Entry{std::move(compiled.formula), {}, {}};
    return;
  }
  // Without this the graph would go on using the inputs of the formula that was there before.
  _graph.RemoveFormula(KeyOf(&parameter));
  entry = Entry{std::nullopt, std::move(compiled.error), std::move(compiled.references)};
}

// The place is looked up before the key is erased. The entry is cleared and put up for reuse
// instead of being removed, because removing it would shift the places of the entries behind it.
void ProductFormulas::Forget(ModelParameter& parameter) {
  _graph.RemoveFormula(KeyOf(&parameter));
  const std::uint32_t place = _entryIndex.Find(KeyOf(&parameter));
  if (place == formula::KeyIndex::kNone) return;
  _entryIndex.Erase(KeyOf(&parameter));
  _entries[place] = Entry{};
  _freeEntries.push_back(place);
}

namespace {

/// The formulas a thread compiles at a time.
constexpr std::size_t kSlice = 1024;

/// Runs `work(first, last)` over [0, count) slice by slice on up to eight threads, and hands each
/// slice to `take(first, last)` on this thread, in order, as soon as it is done: what is taken
/// overlaps what is still being worked on. What a slice throws (memory running out) is thrown
/// again here once every thread has stopped.
template <class Work, class Take> void AlongsideInOrder(std::size_t count, const Work& work, const Take& take) {
  // Rounds up so that a part slice counts: 2500 formulas make 3 slices, the last one short.
  const std::size_t slices = (count + kSlice - 1) / kSlice;
  // hardware_concurrency may return 0, hence the floor of 1. Each thread should have at least two
  // slices: 3 slices give one thread and run right here, while 10 slices allow at most 5. A count
  // of 0 also takes the direct way.
  const std::size_t threads = std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()), 8, slices / 2});
  if (threads <= 1) {
    work(0, count);
    take(0, count);
    return;
  }
  std::atomic<std::size_t> next{0};
  std::atomic<bool> failed{false};
  const std::unique_ptr<std::atomic<bool>[]> done(new std::atomic<bool>[slices]);
  for (std::size_t slice = 0; slice < slices; ++slice)
    done[slice] = false;
  std::vector<std::exception_ptr> failures(threads);
  auto run = [&](std::size_t worker) {
    // The shared counter gives each slice to exactly one worker, whichever is free next.
    for (std::size_t slice = next++; slice < slices; slice = next++) {
      try {
        // After a failure the remaining slices are no longer worked on, but they are still marked
        // done below.
        if (!failed) work(slice * kSlice, std::min(count, (slice + 1) * kSlice));
      } catch (...) {
        // Each worker writes its own place in the list, so no lock is needed.
        failures[worker] = std::current_exception();
        failed = true;
      }
      // Set on failure too, and after `failed`: the calling thread may be waiting for this very
      // slice, and would otherwise never wake or would take a slice that has no result.
      done[slice] = true;
      done[slice].notify_one();
    }
  };
  std::vector<std::thread> running;
  running.reserve(threads);
  for (std::size_t worker = 0; worker < threads; ++worker)
    running.emplace_back(run, worker);
  for (std::size_t slice = 0; slice < slices && !failed; ++slice) {
    done[slice].wait(false);
    // Checked again after the wait, since the slice may have ended by failing or by being skipped.
    if (!failed) take(slice * kSlice, std::min(count, (slice + 1) * kSlice));
  }
  // The workers use local variables of this function by reference, so all of them must end before
  // it returns or throws.
  for (std::thread& thread : running)
    thread.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

} // namespace

void ProductFormulas::Build(std::span<ModelParameter* const> parameters) {
  // Compiling reads the product and nothing else: the formulas of a large product compile side by
  // side while those compiled go into the graph, in the file's order.
  std::vector<formula::CompileResult> compiled(parameters.size());
  _entries.reserve(parameters.size());
  _entryIndex.Reserve(parameters.size());
  _graph.Reserve(parameters.size() * 3);
  AlongsideInOrder(
      parameters.size(),
      [&](std::size_t first, std::size_t last) {
        // Each slice fills only its own places in `compiled`, which has its full size beforehand,
        // so the workers never touch the same element.
        for (std::size_t index = first; index < last; ++index)
          compiled[index] = Compile(*parameters[index], parameters[index]->State().formula.View());
      },
      [&](std::size_t first, std::size_t last) {
        // Runs on the calling thread alone, so the entries and the graph need no lock while other
        // slices still compile.
        for (std::size_t index = first; index < last; ++index) {
          const ModelParameter& parameter = *parameters[index];
          formula::CompileResult& result = compiled[index];
          Entry& entry = EntryFor(parameter);
          if (result.formula) {
            _graph.LoadFormula(KeyOf(&parameter), KeysOf(result.formula->References()));
            entry = Entry{std::move(result.formula), {}, {}};
          } else {
            entry = Entry{std::nullopt, std::move(result.error), std::move(result.references)};
          }
        }
      });
  // Cycles are searched for once at the end, when all formulas are loaded, because a formula may
  // read a parameter whose own formula comes later in the file.
  if (HasAny()) _graph.FindCycles();
}

// The second test catches a formula that did not compile: it has an entry here but was never given
// to the graph.
bool ProductFormulas::IsInvolved(const ModelParameter& parameter) const {
  return _graph.Holds(KeyOf(&parameter)) || HasFormula(parameter);
}

// Compiles, then asks the graph, and only then replaces the entry and the parameter's text, so a
// refused text or a cycle returns before either of them is touched.
std::optional<formula::FormulaError> ProductFormulas::SetFormula(ModelParameter& parameter, std::string_view text) {
  formula::CompileResult compiled = Compile(parameter, text);
  if (!compiled.formula) return std::move(compiled.error);
  // An empty answer means the formula was accepted; otherwise it lists the parameters that would
  // form the cycle.
  const std::vector<ParameterKey> cycle = _graph.SetFormula(KeyOf(&parameter), KeysOf(compiled.formula->References()));
  if (!cycle.empty()) {
    std::vector<std::string> paths;
    for (ParameterKey key : cycle)
      paths.push_back(ParameterOf(key)->Path());
    return formula::FormulaError{formula::kCycle, 0, formula::DescribeCycle(paths)};
  }
  EntryFor(parameter) = Entry{std::move(compiled.formula), {}, {}};
  parameter.StoreFormula(text);
  return std::nullopt;
}

void ProductFormulas::RemoveFormula(ModelParameter& parameter) {
  Forget(parameter);
  parameter.StoreFormula({});
}

// Brings the entry and the graph in line with a state about to be put back. It must run while the
// parameter still has its old formula, and it leaves storing the new text to the caller.
void ProductFormulas::FollowRestore(ModelParameter& parameter, const ParameterState& next) {
  if (parameter.State().formula == next.formula) return;
  if (next.formula.empty()) {
    Forget(parameter);
    return;
  }
  formula::CompileResult compiled = Compile(parameter, next.formula.View());
  if (!compiled.formula) {
    // A text that does not compile must not stop a restore, so it is kept as a refused entry.
    Load(parameter, next.formula.View());
    return;
  }
  // A state put back may close a cycle again (the undo of its mending): it is marked, not refused.
  const std::vector<ParameterKey> inputs = KeysOf(compiled.formula->References());
  if (!_graph.SetFormula(KeyOf(&parameter), inputs).empty()) {
    _graph.LoadFormula(KeyOf(&parameter), inputs);
    _graph.FindCycles();
  }
  EntryFor(parameter) = Entry{std::move(compiled.formula), {}, {}};
}

std::string ProductFormulas::CycleText(const ModelParameter& parameter) const {
  std::vector<std::string> paths;
  for (ParameterKey key : _graph.CycleThrough(KeyOf(&parameter)))
    paths.push_back(ParameterOf(key)->Path());
  return formula::DescribeCycle(paths);
}

// Reads the stored values of the inputs and does not compute their formulas first, so callers who
// want fresh results must go in dependency order. `result` is written only on success, while
// `references` is filled as soon as an entry exists, even if the evaluation then fails.
bool ProductFormulas::Evaluate(const ModelParameter& parameter, StoredValue& result, formula::FormulaError& error,
                               std::span<const formula::Reference>* references) const {
  const Entry* found = Find(parameter);
  if (!found) {
    error = {formula::kSyntax, 0, "the parameter has no formula"};
    return false;
  }
  const Entry& entry = *found;
  if (references) {
    *references = entry.compiled ? std::span<const formula::Reference>(entry.compiled->References())
                                 : std::span<const formula::Reference>(entry.references);
  }
  if (!entry.compiled) {
    error = entry.refusal;
    return false;
  }
  if (_graph.HasCycles() && _graph.IsOnCycle(KeyOf(&parameter))) {
    error = {formula::kCycle, 0, CycleText(parameter)};
    return false;
  }
  // The inputs are read where the parameters hold them (texts included: no input changes while
  // the formula is computed), into a list kept from one evaluation to the next.
  std::vector<formula::FormulaInput>& inputs = _inputs;
  inputs.clear();
  // The inputs go in by position, in the same order as the compiled formula's references.
  for (const formula::Reference& reference : entry.compiled->References()) {
    const OptionalValue& value = ParameterOf(reference.key)->State().value;
    if (const double* number = value.IfNumber()) {
      inputs.push_back(formula::FormulaInput::Number(*number));
    } else if (const bool* truth = value.IfBoolean()) {
      inputs.push_back(formula::FormulaInput::Boolean(*truth));
    } else if (std::optional<std::string_view> text = value.IfText()) {
      inputs.push_back(formula::FormulaInput::Text(*text));
    } else {
      // One input without a value ends the evaluation; the error names that input and its column
      // in the formula.
      error = {formula::kDomain, reference.column, reference.name + " has no value"};
      return false;
    }
  }
  const ValueKind kind = parameter.TypeInfo().Kind();
  const formula::ResultLimits limits = LimitsOf(parameter.State());
  formula::FormulaValue value;
  // Limits apply to numeric results only; for a Boolean or a text a null pointer is passed
  // instead.
  if (!entry.compiled->Evaluate(inputs, value, &error, IsNumeric(kind) ? &limits : nullptr)) return false;
  result = ValueOfResult(value, kind);
  return true;
}

void ProductFormulas::Prefetch(const ModelParameter& parameter) const {
  _entryIndex.Prefetch(KeyOf(&parameter));
  __builtin_prefetch(&parameter.State().value);
}

// Moving to a new round makes all earlier notes out of date at once, without visiting the entries.
// A note made in round 5 is no longer found by NoteOf in round 6.
void ProductFormulas::BeginNotes() const {
  if (++_noteRound != 0) return;
  // Round numbers came round again: none of the old notes may read as new.
  for (const Entry& entry : _entries)
    entry.noteRound = 0;
  // The entries were just set to round 0, so the current round must be another number.
  _noteRound = 1;
}

// A parameter without an entry is passed over silently, and NoteOf then gives kNone for it.
void ProductFormulas::Note(const ModelParameter& parameter, std::uint32_t note) const {
  if (const Entry* entry = Find(parameter)) {
    entry->note = note;
    entry->noteRound = _noteRound;
  }
}

std::uint32_t ProductFormulas::NoteOf(const ModelParameter& parameter) const {
  const Entry* entry = Find(parameter);
  return entry && entry->noteRound == _noteRound ? entry->note : formula::KeyIndex::kNone;
}

void ProductFormulas::PrefetchFormula(const ModelParameter& parameter) const {
  if (const Entry* entry = Find(parameter); entry && entry->compiled) entry->compiled->Prefetch();
}

// Without a formula the standing keeps its default. A formula that cannot be computed is Marked,
// with the reason in `mark`; otherwise the stored value decides between Ok and Stale.
FormulaStanding ProductFormulas::Standing(const ModelParameter& parameter) const {
  FormulaStanding standing;
  if (!HasFormula(parameter)) return standing;
  StoredValue computed;
  if (!Evaluate(parameter, computed, standing.mark)) {
    standing.state = FormulaStanding::State::Marked;
    return standing;
  }
  // A parameter that holds no value is Stale, as there is nothing for the computed result to
  // match.
  const OptionalValue& stored = parameter.State().value;
  standing.state =
      stored && SameAsComputed(*stored, computed) ? FormulaStanding::State::Ok : FormulaStanding::State::Stale;
  standing.computed = std::move(computed);
  return standing;
}

// The span is borrowed from the entry, so it ends with the next change of this parameter's
// formula.
std::span<const formula::Reference> ProductFormulas::References(const ModelParameter& parameter) const {
  const Entry* found = Find(parameter);
  if (!found) return {};
  return found->compiled ? std::span<const formula::Reference>(found->compiled->References())
                         : std::span<const formula::Reference>(found->references);
}

ModelParameter* ProductFormulas::ParameterOfKey(formula::ParameterKey key) {
  return ParameterOf(key);
}

// Works for a refused formula as well, giving those of its inputs that were found before it was
// refused.
std::vector<ModelParameter*> ProductFormulas::Inputs(const ModelParameter& parameter) const {
  const Entry* found = Find(parameter);
  if (!found) return {};
  const Entry& entry = *found;
  return ParametersOf(KeysOf(entry.compiled ? entry.compiled->References() : entry.references));
}

std::vector<ModelParameter*> ProductFormulas::Readers(const ModelParameter& parameter) const {
  return ParametersOf(_graph.Readers(KeyOf(&parameter)));
}

// The order comes from the graph, which is not given the references of a refused formula, so a
// change to one of those does not bring that formula in.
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
