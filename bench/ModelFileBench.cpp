// Model files at product scale, N = 10,000 to 1,000,000 parameters: loading against nlohmann-json's
// DOM parse of the same file (time and peak memory), what a loaded session holds per parameter,
// a navigation chain and publications against as many plain parameters, saving against the
// library's own serialisation plus one fsync and against writing the saved bytes with one fsync
// (time, and the heap a save takes beyond the session's), lookups by path, and sorting an owner's
// children by title through the platform's reorder command and the module's extension.
#include "AllocationCounter.h"
#include "BenchSession.h"
#include "BenchStatistics.h"
#include "ModelTexts.h"

#include "Platform/Facts.h"
#include "Platform/Reorder.h"
#include "Platform/Settings.h"

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void ModelSizes(benchmark::internal::Benchmark* benchmark) {
  for (int size : {10'000, 100'000, 1'000'000})
    benchmark->Arg(size);
}

/// The sizes of the chain and publication goals: quadratic work shows as a ratio that grows
/// from the first to the second.
void LinkSizes(benchmark::internal::Benchmark* benchmark) {
  for (int size : {5'000, 40'000})
    benchmark->Arg(size);
}

enum class Shape { Flat, Published, Chain };

/// The generated model files, written once per process into a folder removed at its end.
class GeneratedFiles {
public:
  struct File {
    std::filesystem::path path;
    std::size_t textBytes = 0;
  };

  GeneratedFiles() {
    std::string folder = (std::filesystem::temp_directory_path() / "zundrel-bench-XXXXXX").string();
    if (mkdtemp(folder.data())) _folder = folder;
  }
  ~GeneratedFiles() {
    if (!_folder.empty()) std::filesystem::remove_all(_folder);
  }
  GeneratedFiles(const GeneratedFiles&) = delete;
  GeneratedFiles& operator=(const GeneratedFiles&) = delete;

  bool Ok() const { return !_folder.empty(); }
  std::filesystem::path Scratch(const std::string& name) const { return _folder / name; }

  const File& Of(Shape shape, int count) {
    auto [found, added] = _files.try_emplace({shape, count});
    if (!added) return found->second;
    bench::GeneratedModel model = shape == Shape::Flat        ? bench::FlatProduct(count)
                                  : shape == Shape::Published ? bench::FlatProductPublished(count)
                                                              : bench::NavigationChain(count);
    found->second.path =
        _folder / ("model-" + std::to_string(static_cast<int>(shape)) + "-" + std::to_string(count) + ".zmodel.json");
    found->second.textBytes = model.textBytes;
    std::ofstream(found->second.path, std::ios::binary) << model.text;
    return found->second;
  }

private:
  std::filesystem::path _folder;
  std::map<std::pair<Shape, int>, File> _files;
};

GeneratedFiles& Files() {
  static GeneratedFiles files;
  return files;
}

std::string ReadWhole(const std::filesystem::path& file) {
  std::ifstream stream(file, std::ios::binary);
  std::string text(std::filesystem::file_size(file), '\0');
  stream.read(text.data(), static_cast<std::streamsize>(text.size()));
  return text;
}

using bench::Median;

/// Times two ways of doing a work in turns, once each per iteration, and reports the median time of
/// each (in ms, as "<name>_ms") and the median of their ratios ("ratio", the first over the
/// second), with their spread over rounds ("ratio_low", "ratio_high"; bench::RoundSpread): a
/// machine slowed by other work slows both alike. The time shown is the first's. Each way answers its time in
/// seconds, or a negative number with `failure` set.
template <class First, class Second>
void Paired(benchmark::State& state, const char* firstName, First first, const char* secondName, Second second) {
  std::vector<double> firstTimes;
  std::vector<double> secondTimes;
  std::vector<double> ratios;
  std::string failure;
  for (auto _ : state) {
    const double a = first(failure);
    const double b = a < 0 ? -1.0 : second(failure);
    if (a < 0 || b < 0) return state.SkipWithError(failure.c_str());
    state.SetIterationTime(a);
    firstTimes.push_back(a);
    secondTimes.push_back(b);
    ratios.push_back(a / b);
  }
  state.counters[std::string(firstName) + "_ms"] = Median(firstTimes) * 1e3;
  state.counters[std::string(secondName) + "_ms"] = Median(secondTimes) * 1e3;
  state.counters["ratio"] = Median(ratios);
  const auto [low, high] = bench::RoundSpread(ratios);
  state.counters["ratio_low"] = low;
  state.counters["ratio_high"] = high;
}

/// Loads the file as the platform does; its time alone (releasing the product is not timed).
double TimeLoad(const std::filesystem::path& file, std::string& failure) {
  std::string error;
  const Clock::time_point start = Clock::now();
  std::unique_ptr<qor::Product> product = qor::Product::Load(file, error);
  const double seconds = SecondsSince(start);
  if (!product) failure = error;
  return product ? seconds : -1.0;
}

/// What a program that reads the file whole and builds the library's document takes.
double TimeDomParse(const std::filesystem::path& file, std::string&) {
  const Clock::time_point start = Clock::now();
  nlohmann::json document = nlohmann::json::parse(ReadWhole(file));
  const double seconds = SecondsSince(start);
  benchmark::DoNotOptimize(document.size());
  return seconds;
}

void BM_LoadAgainstDomParse(benchmark::State& state) {
  if (!Files().Ok()) return state.SkipWithError("no temporary folder");
  const int count = static_cast<int>(state.range(0));
  const std::filesystem::path file = Files().Of(Shape::Flat, count).path;
  Paired(
      state, "load", [&](std::string& failure) { return TimeLoad(file, failure); }, "dom",
      [&](std::string& failure) { return TimeDomParse(file, failure); });
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_LoadAgainstDomParse)
    ->Arg(10'000)
    ->Iterations(25)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAgainstDomParse)
    ->Arg(100'000)
    ->Iterations(9)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadAgainstDomParse)
    ->Arg(1'000'000)
    ->Iterations(5)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// A product of `shape` against as many plain parameters.
void LinksAgainstPlain(benchmark::State& state, Shape shape) {
  if (!Files().Ok()) return state.SkipWithError("no temporary folder");
  const int count = static_cast<int>(state.range(0));
  const std::filesystem::path links = Files().Of(shape, count).path;
  const std::filesystem::path plain = Files().Of(Shape::Flat, count).path;
  Paired(
      state, "links", [&](std::string& failure) { return TimeLoad(links, failure); }, "plain",
      [&](std::string& failure) { return TimeLoad(plain, failure); });
  state.SetItemsProcessed(state.iterations() * count);
}

/// N navigation instances in a chain, each naming the next.
void BM_LoadNavigationChain(benchmark::State& state) {
  LinksAgainstPlain(state, Shape::Chain);
}
BENCHMARK(BM_LoadNavigationChain)
    ->Apply(LinkSizes)
    ->Iterations(15)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// N parameters and a publication of each.
void BM_LoadPublications(benchmark::State& state) {
  LinksAgainstPlain(state, Shape::Published);
}
BENCHMARK(BM_LoadPublications)
    ->Apply(LinkSizes)
    ->Iterations(15)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// The peak of the heap while loading, and what the loaded session holds per parameter beyond its
/// texts (each block counted with the allocator's header of 8 bytes). Counted once, apart from the
/// timed runs.
void BM_LoadModelMemory(benchmark::State& state) {
  if (!Files().Ok()) return state.SkipWithError("no temporary folder");
  const int count = static_cast<int>(state.range(0));
  const GeneratedFiles::File& file = Files().Of(Shape::Flat, count);
  for (auto _ : state) {
    std::string error;
    bench::HeapCount heap;
    std::unique_ptr<qor::Product> product = qor::Product::Load(file.path, error);
    if (!product) return state.SkipWithError(error.c_str());
    const double held = static_cast<double>(heap.HeldBytes() + 8 * heap.HeldBlocks());
    state.counters["peak_bytes"] = static_cast<double>(heap.PeakBytes());
    state.counters["bytes_per_parameter"] = (held - static_cast<double>(file.textBytes)) / count;
  }
}
BENCHMARK(BM_LoadModelMemory)->Apply(ModelSizes)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

void BM_ParseModelDomMemory(benchmark::State& state) {
  if (!Files().Ok()) return state.SkipWithError("no temporary folder");
  const GeneratedFiles::File& file = Files().Of(Shape::Flat, static_cast<int>(state.range(0)));
  for (auto _ : state) {
    bench::HeapCount heap;
    nlohmann::json document = nlohmann::json::parse(ReadWhole(file.path));
    benchmark::DoNotOptimize(document.size());
    state.counters["peak_bytes"] = static_cast<double>(heap.PeakBytes());
  }
}
BENCHMARK(BM_ParseModelDomMemory)->Apply(ModelSizes)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

/// Writes `text` to `file` and syncs it, as a save that is not atomic would.
bool WriteAndSync(const std::filesystem::path& file, const std::string& text) {
  const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (descriptor < 0) return false;
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t done = ::write(descriptor, text.data() + written, text.size() - written);
    if (done <= 0) break;
    written += static_cast<std::size_t>(done);
  }
  const bool synced = ::fsync(descriptor) == 0;
  return ::close(descriptor) == 0 && synced && written == text.size();
}

std::unique_ptr<qor::Product> LoadFlat(benchmark::State& state, int count) {
  std::string error;
  std::unique_ptr<qor::Product> product = qor::Product::Load(Files().Of(Shape::Flat, count).path, error);
  if (!product) state.SkipWithError(error.c_str());
  return product;
}

/// Saving as the platform saves (the text written from the product into a temporary file, synced,
/// renamed over the old file, the folder synced) against the library's own serialisation of the
/// same data with the layout of a saved model (its document made beforehand, untimed), written and
/// synced once. Both write a new file while the one of the run before is still there, and let that
/// one go afterwards: what the system does with the pages of a file it drops then weighs the same on
/// both.
void BM_SaveAgainstSerialise(benchmark::State& state) {
  if (!Files().Ok()) return state.SkipWithError("no temporary folder");
  const int count = static_cast<int>(state.range(0));
  std::unique_ptr<qor::Product> product = LoadFlat(state, count);
  if (!product) return;
  const nlohmann::ordered_json document = nlohmann::ordered_json::parse(product->ToText());
  const std::filesystem::path saved = Files().Scratch("saved.zmodel.json");
  const std::filesystem::path serialised[] = {Files().Scratch("serialised-0.zmodel.json"),
                                              Files().Scratch("serialised-1.zmodel.json")};
  int run = 0;
  Paired(
      state, "save",
      [&](std::string& failure) {
        const Clock::time_point start = Clock::now();
        const bool done = product->Save(saved, failure);
        return done ? SecondsSince(start) : -1.0;
      },
      "serialise",
      [&](std::string& failure) {
        const std::filesystem::path& next = serialised[run % 2];
        const std::filesystem::path& before = serialised[++run % 2];
        const Clock::time_point start = Clock::now();
        const bool done = WriteAndSync(next, document.dump(2) + "\n");
        std::error_code ignored;
        std::filesystem::remove(before, ignored);
        if (!done) failure = "cannot write the serialised model";
        return done ? SecondsSince(start) : -1.0;
      });
  std::filesystem::remove(saved);
  for (const std::filesystem::path& file : serialised)
    std::filesystem::remove(file);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SaveAgainstSerialise)
    ->Arg(10'000)
    ->Iterations(25)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAgainstSerialise)
    ->Arg(100'000)
    ->Iterations(9)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveAgainstSerialise)
    ->Arg(1'000'000)
    ->Iterations(5)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// The sizes of the save goals.
void SaveSizes(benchmark::internal::Benchmark* benchmark) {
  for (int size : {100'000, 1'000'000})
    benchmark->Arg(size);
}

/// A save as the platform makes it against writing the very bytes it wrote into a new file with
/// one fsync, the least any save of that file does. One pair a repetition: bench/report's rounds.
void BM_SaveAgainstWrite(benchmark::State& state) {
  if (!Files().Ok()) return state.SkipWithError("no temporary folder");
  const int count = static_cast<int>(state.range(0));
  std::unique_ptr<qor::Product> product = LoadFlat(state, count);
  if (!product) return;
  const std::filesystem::path saved = Files().Scratch("saved.zmodel.json");
  const std::filesystem::path written = Files().Scratch("written.zmodel.json");
  std::string error;
  if (!product->Save(saved, error)) return state.SkipWithError(error.c_str());
  const std::string bytes = ReadWhole(saved);
  // Each way writes a new file while the one of the run before is still there and puts it in that
  // one's place: what the system does with the pages of the file dropped weighs the same on both.
  Paired(
      state, "save",
      [&](std::string& failure) {
        const Clock::time_point start = Clock::now();
        const bool done = product->Save(saved, failure);
        return done ? SecondsSince(start) : -1.0;
      },
      "write",
      [&](std::string& failure) {
        const std::filesystem::path next = Files().Scratch("written-next.zmodel.json");
        const Clock::time_point start = Clock::now();
        const bool synced = WriteAndSync(next, bytes);
        std::error_code renamed;
        if (synced) std::filesystem::rename(next, written, renamed);
        const double seconds = SecondsSince(start);
        if (!synced || renamed) failure = "cannot write the saved bytes";
        return synced && !renamed ? seconds : -1.0;
      });
  std::filesystem::remove(saved);
  std::filesystem::remove(written);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SaveAgainstWrite)->Apply(SaveSizes)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/// What a save takes on the heap beyond what the session holds: the most held at any moment of the
/// save, against what loading left held. Counted once, apart from the timed runs.
void BM_SaveMemory(benchmark::State& state) {
  if (!Files().Ok()) return state.SkipWithError("no temporary folder");
  const int count = static_cast<int>(state.range(0));
  const std::filesystem::path saved = Files().Scratch("saved.zmodel.json");
  for (auto _ : state) {
    std::string error;
    std::unique_ptr<qor::Product> product;
    long long sessionBytes = 0;
    {
      bench::HeapCount heap;
      product = qor::Product::Load(Files().Of(Shape::Flat, count).path, error);
      sessionBytes = heap.HeldBytes();
    }
    if (!product) return state.SkipWithError(error.c_str());
    bench::HeapCount heap;
    if (!product->Save(saved, error)) return state.SkipWithError(error.c_str());
    state.counters["session_bytes"] = static_cast<double>(sessionBytes);
    state.counters["save_peak_bytes"] = static_cast<double>(heap.PeakBytes());
  }
  std::filesystem::remove(saved);
}
BENCHMARK(BM_SaveMemory)->Apply(SaveSizes)->Iterations(1)->Repetitions(1)->Unit(benchmark::kMillisecond);

/// 10,000 lookups by path of parameters spread over the product; the time per lookup.
void BM_FindByPath(benchmark::State& state) {
  if (!Files().Ok()) return state.SkipWithError("no temporary folder");
  const int count = static_cast<int>(state.range(0));
  std::unique_ptr<qor::Product> product = LoadFlat(state, count);
  if (!product) return;
  constexpr int kLookups = 10'000;
  std::mt19937 random(19);
  std::vector<std::string> paths;
  for (int i = 0; i < kLookups; ++i)
    paths.push_back("Bracket/P" + std::to_string(random() % static_cast<unsigned>(count)));
  for (auto _ : state) {
    for (const std::string& path : paths) {
      if (!product->Find(path)) return state.SkipWithError(("nothing at " + path).c_str());
    }
  }
  state.SetItemsProcessed(state.iterations() * kLookups);
  state.counters["ns_per_lookup"] = benchmark::Counter(static_cast<double>(state.iterations()) * kLookups * 1e-9,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FindByPath)->Apply(ModelSizes)->Unit(benchmark::kMillisecond);

/// An owner of `count` Real parameters whose titles come in a shuffled order.
std::string ShuffledTitles(int count) {
  std::vector<int> numbers(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i)
    numbers[static_cast<std::size_t>(i)] = i;
  std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
  std::string parameters;
  for (int i = 0; i < count; ++i) {
    if (i > 0) parameters += ',';
    parameters += R"({"id":"P)" + std::to_string(i) + R"(","type":"RealParameter","title":"Part )" +
                  std::to_string(numbers[static_cast<std::size_t>(i)]) + R"("})";
  }
  return R"({"format":"zundrel-model","version":1,"settings":{"parameterReorder":true},)"
         R"("root":{"id":"Bracket","title":"Bracket","parameters":[)" +
         parameters + "]}}";
}

/// The platform's reorder command asked to order an owner's children by title, as the user asks it
/// from the studio or a journal; each run on the shuffled order.
void BM_SortChildrenByTitle(benchmark::State& state) {
  if (const std::string& failure = bench::PreparePlatform(); !failure.empty())
    return state.SkipWithError(failure.c_str());
  const int count = static_cast<int>(state.range(0));
  const std::string text = ShuffledTitles(count);
  for (auto _ : state) {
    bench::BenchProduct product(text);
    if (!product.Ok()) return state.SkipWithError(product.Error().c_str());
    auto selection = QORHandle<QORCSO>::Adopt(new QORCSO());
    auto element = QORHandle<QORPathElement>::Adopt(new QORPathElement(product.Product().Chain("Bracket/P0")));
    selection->AddElement(element.get());
    const Clock::time_point start = Clock::now();
    const qor::ReorderOutcome outcome = qor::ReorderAutomatic(*selection, "Title", "");
    state.SetIterationTime(SecondsSince(start));
    if (!outcome.applied) return state.SkipWithError(outcome.message.c_str());
    selection->Empty();
    qor::ClearFacts();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SortChildrenByTitle)
    ->Arg(1'000)
    ->Arg(10'000)
    ->Arg(100'000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
