// Formulas: a million evaluations of compiled formulas against muparser's bytecode on the same
// formulas, and setting one formula (parse, names, dimensions, cycle check) among the formulas of
// a product of 1,000 and of 1,000,000 parameters.
#include "Formula/DependencyGraph.h"
#include "Formula/Formula.h"

#include <benchmark/benchmark.h>
#include <muParser.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

using qor::formula::FormulaInput;
using qor::formula::FormulaValue;
using qor::formula::ResolvedName;
using qor::formula::ValueType;
using Clock = std::chrono::steady_clock;

constexpr std::array<const char*, 8> kVariables{"a", "b", "c", "d", "e", "f", "g", "h"};
/// 10,000 formulas, each evaluated 100 times on new inputs: a million evaluations, the formulas of
/// a large product recomputed a hundred times over.
constexpr int kFormulas = 10'000;
constexpr int kRounds = 100;

class Variables : public qor::formula::NameResolver {
public:
  std::optional<ResolvedName> FindInOwnObject(std::string_view id) const override {
    for (std::size_t i = 0; i < kVariables.size(); ++i) {
      if (id == kVariables[i]) return ResolvedName{i, ValueType::Real()};
    }
    return std::nullopt;
  }
  std::optional<ResolvedName> FindByPath(std::string_view) const override { return std::nullopt; }
};

/// A formula in the language and as muparser writes it.
struct Texts {
  std::string ours;
  std::string theirs;
};

/// Formulas as engineers write them (products and sums of parameters and constants, counts,
/// roots, choices), their parameters and constants drawn at random.
std::vector<Texts> EngineeringFormulas(int count) {
  struct Template {
    const char* ours;
    const char* theirs;
  };
  static constexpr std::array<Template, 16> kTemplates{{
      {"A * B", "A*B"},
      {"A * B + C", "A*B+C"},
      {"floor(A / B) + 1", "floor(A/B)+1"},
      {"sqrt(A^2 + B^2)", "sqrt(A^2+B^2)"},
      {"(A + B) * (C - D) / E", "(A+B)*(C-D)/E"},
      {"if(A > B, A * C, B * C)", "(A>B)?(A*C):(B*C)"},
      {"max(A, B) - min(C, D)", "max(A,B)-min(C,D)"},
      {"A * K + B * L", "A*K+B*L"},
      {"sin(A) * B + cos(A) * C", "sin(A)*B+cos(A)*C"},
      {"abs(A - B) / (C + K)", "abs(A-B)/(C+K)"},
      {"A * B * C / K", "A*B*C/K"},
      {"(A - K) * (A - K) + (B - L) * (B - L)", "(A-K)*(A-K)+(B-L)*(B-L)"},
      {"A / (B + K) + C / (D + L)", "A/(B+K)+C/(D+L)"},
      {"if(A > K and B < L, A, B)", "(A>K&&B<L)?A:B"},
      {"round(A * K) / K", "round(A*K)/K"},
      {"exp(-A / K) * B", "exp(-A/K)*B"},
  }};
  std::mt19937 random(2024);
  std::vector<Texts> formulas;
  formulas.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    const Template& shape = kTemplates[static_cast<std::size_t>(i) % kTemplates.size()];
    std::array<std::string, 5> names;
    std::array<std::size_t, 8> order{0, 1, 2, 3, 4, 5, 6, 7};
    std::shuffle(order.begin(), order.end(), random);
    for (std::size_t k = 0; k < names.size(); ++k)
      names[k] = kVariables[order[k]];
    std::string k = std::to_string(1 + random() % 50);
    k += '.';
    k += std::to_string(random() % 10);
    std::string l = std::to_string(1 + random() % 9);
    l += ".25";
    auto fill = [&](const char* text) {
      std::string filled;
      for (const char* c = text; *c; ++c) {
        if (*c >= 'A' && *c <= 'E') {
          filled += names[static_cast<std::size_t>(*c - 'A')];
        } else if (*c == 'K') {
          filled += k;
        } else if (*c == 'L') {
          filled += l;
        } else {
          filled += *c;
        }
      }
      return filled;
    };
    formulas.push_back({fill(shape.ours), fill(shape.theirs)});
  }
  return formulas;
}

double Floor(double x) {
  return std::floor(x);
}
double Round(double x) {
  return std::round(x);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

/// Each iteration evaluates the million with both, in turns, so that a machine slowed by other
/// work slows both alike; the counters are the medians of each and of their ratio.
void BM_EvaluateAgainstMuparser(benchmark::State& state) {
  const std::vector<Texts> texts = EngineeringFormulas(kFormulas);
  std::array<double, 8> values{};

  const Variables names;
  struct Ours {
    qor::formula::CompiledFormula formula;
    std::vector<std::size_t> variables; // the variable of each input
  };
  std::vector<Ours> ours;
  ours.reserve(texts.size());
  for (const Texts& text : texts) {
    auto compiled = qor::formula::Compile(text.ours, ValueType::Real(), names);
    if (!compiled.formula) return state.SkipWithError((text.ours + ": " + compiled.error.what).c_str());
    Ours entry{std::move(*compiled.formula), {}};
    for (const qor::formula::Reference& reference : entry.formula.References())
      entry.variables.push_back(reference.key);
    ours.push_back(std::move(entry));
  }

  std::vector<std::unique_ptr<mu::Parser>> theirs;
  theirs.reserve(texts.size());
  try {
    for (const Texts& text : texts) {
      auto parser = std::make_unique<mu::Parser>();
      for (std::size_t i = 0; i < kVariables.size(); ++i)
        parser->DefineVar(kVariables[i], &values[i]);
      parser->DefineFun("floor", Floor);
      parser->DefineFun("round", Round);
      parser->SetExpr(text.theirs);
      parser->Eval(); // parsed into bytecode once, here
      theirs.push_back(std::move(parser));
    }
  } catch (const mu::Parser::exception_type& problem) {
    return state.SkipWithError(problem.GetMsg().c_str());
  }

  auto setValues = [&](int round) {
    for (std::size_t i = 0; i < values.size(); ++i)
      values[i] = 0.5 + static_cast<double>(i) + 0.001 * round;
  };
  std::vector<double> oursTimes;
  std::vector<double> theirTimes;
  std::vector<double> ratios;
  double differences = 0.0;
  for (auto _ : state) {
    double oursSum = 0.0;
    Clock::time_point start = Clock::now();
    std::array<FormulaInput, 8> inputs{};
    FormulaValue result;
    for (int round = 0; round < kRounds; ++round) {
      setValues(round);
      for (const Ours& formula : ours) {
        // The inputs gathered from the parameters' values, as a recompute gathers them.
        for (std::size_t i = 0; i < formula.variables.size(); ++i)
          inputs[i].number = values[formula.variables[i]];
        if (!formula.formula.Evaluate({inputs.data(), formula.variables.size()}, result)) {
          return state.SkipWithError("a formula could not be evaluated");
        }
        oursSum += result.number;
      }
    }
    const double oursTime = std::chrono::duration<double>(Clock::now() - start).count();

    double theirSum = 0.0;
    start = Clock::now();
    for (int round = 0; round < kRounds; ++round) {
      setValues(round);
      for (const std::unique_ptr<mu::Parser>& parser : theirs)
        theirSum += parser->Eval();
    }
    const double theirTime = std::chrono::duration<double>(Clock::now() - start).count();
    differences = std::max(differences, std::fabs(oursSum - theirSum) / std::fabs(theirSum));

    state.SetIterationTime(oursTime);
    oursTimes.push_back(oursTime);
    theirTimes.push_back(theirTime);
    ratios.push_back(oursTime / theirTime);
  }
  state.counters["ours_ms"] = Median(oursTimes) * 1e3;
  state.counters["muparser_ms"] = Median(theirTimes) * 1e3;
  state.counters["ratio"] = Median(ratios);
  // Both sum their results; the sums are used here rather than through DoNotOptimize, which GCC 12
  // at -O3 miscompiles for a double (the sum came back as a clock reading).
  state.counters["relative_difference"] = differences;
  state.SetItemsProcessed(state.iterations() * kFormulas * kRounds);
}
BENCHMARK(BM_EvaluateAgainstMuparser)->Iterations(7)->Repetitions(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/// Compiling formulas as a load compiles them: text, names, dimensions and steps, one after another.
void BM_CompileFormulas(benchmark::State& state) {
  const std::vector<Texts> texts = EngineeringFormulas(kFormulas);
  const Variables names;
  for (auto _ : state) {
    for (const Texts& text : texts) {
      auto compiled = qor::formula::Compile(text.ours, ValueType::Real(), names);
      if (!compiled.formula) return state.SkipWithError(compiled.error.what.c_str());
      benchmark::DoNotOptimize(compiled.formula->References().data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kFormulas);
}
BENCHMARK(BM_CompileFormulas)->Unit(benchmark::kMillisecond);

/// The parameters of a product of N, by id: a fifth of them lengths with formulas reading two
/// parameters before them, the rest plain lengths.
class ProductOfN : public qor::formula::NameResolver {
public:
  explicit ProductOfN(int count) : _count(count) {
    const qor::MagnitudeDefinition* length = qor::FindMagnitudeDefinition("Length");
    _type = ValueType::Of(*length);
    _ids.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      _ids.emplace(Id(i), ResolvedName{static_cast<qor::formula::ParameterKey>(i), _type});
    }
  }
  // Appended rather than joined with "p" + text: GCC 12 at -O3 warns falsely (-Wrestrict) on a
  // literal joined to a temporary string.
  static std::string Id(int i) {
    std::string id(1, 'p');
    id += std::to_string(i);
    return id;
  }
  std::optional<ResolvedName> FindInOwnObject(std::string_view id) const override {
    auto found = _ids.find(std::string(id));
    if (found == _ids.end()) return std::nullopt;
    return found->second;
  }
  std::optional<ResolvedName> FindByPath(std::string_view) const override { return std::nullopt; }
  const ValueType& Type() const { return _type; }
  int Count() const { return _count; }

private:
  int _count;
  ValueType _type;
  std::unordered_map<std::string, ResolvedName> _ids;
};

/// Setting one formula, as the product will: compiled against the product's names, then set in
/// the graph with its cycle check. The graph holds the formulas of a fifth of the parameters.
void BM_SetFormula(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const ProductOfN product(count);
  qor::formula::DependencyGraph graph;
  std::mt19937 random(7);
  auto before = [&](int i) { return static_cast<int>(random() % static_cast<unsigned>(i)); };
  for (int i = 10; i < count; i += 5) {
    const std::vector<qor::formula::ParameterKey> inputs{static_cast<qor::formula::ParameterKey>(before(i)),
                                                         static_cast<qor::formula::ParameterKey>(before(i))};
    graph.LoadFormula(static_cast<qor::formula::ParameterKey>(i), inputs);
  }
  graph.FindCycles();
  // A thousand changes, each a formula of a formula's parameter that reads two before it.
  struct Change {
    qor::formula::ParameterKey key;
    std::string text;
  };
  std::vector<Change> changes;
  for (int n = 0; n < 1000; ++n) {
    const int i = 10 + 5 * static_cast<int>(random() % static_cast<unsigned>((count - 10) / 5));
    changes.push_back({static_cast<qor::formula::ParameterKey>(i),
                       ProductOfN::Id(before(i)) + " * 2 + " + ProductOfN::Id(before(i)) + " / 4 - 1 mm"});
  }
  std::vector<qor::formula::ParameterKey> inputs;
  const Clock::time_point start = Clock::now();
  for (auto _ : state) {
    for (const Change& change : changes) {
      auto compiled = qor::formula::Compile(change.text, product.Type(), product);
      if (!compiled.formula) return state.SkipWithError(compiled.error.what.c_str());
      inputs.clear();
      for (const qor::formula::Reference& reference : compiled.formula->References())
        inputs.push_back(reference.key);
      if (!graph.SetFormula(change.key, inputs).empty()) return state.SkipWithError("a cycle where there is none");
    }
  }
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  state.counters["us_per_formula"] = seconds * 1e6 / static_cast<double>(state.iterations() * changes.size());
}
BENCHMARK(BM_SetFormula)->Arg(1'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

} // namespace
