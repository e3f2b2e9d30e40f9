// Loading and saving a model file of 10,000 parameters.
#include "BenchSession.h"
#include "ModelTexts.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

namespace {

constexpr int kParameters = 10'000;

/// A temporary folder holding the model file, removed at the end of the benchmark.
class ModelFolder {
public:
  ModelFolder() {
    std::string folder = (std::filesystem::temp_directory_path() / "zundrel-bench-XXXXXX").string();
    if (mkdtemp(folder.data())) _folder = folder;
  }
  ~ModelFolder() {
    if (!_folder.empty()) std::filesystem::remove_all(_folder);
  }
  ModelFolder(const ModelFolder&) = delete;
  ModelFolder& operator=(const ModelFolder&) = delete;

  bool Ok() const { return !_folder.empty(); }
  std::filesystem::path File() const { return _folder / "product.zmodel.json"; }

private:
  std::filesystem::path _folder;
};

void BM_LoadModel(benchmark::State& state) {
  ModelFolder folder;
  if (!folder.Ok()) return state.SkipWithError("no temporary folder");
  std::ofstream(folder.File(), std::ios::binary) << bench::ProductWithParameters(kParameters);
  for (auto _ : state) {
    std::string error;
    std::unique_ptr<qor::Product> product = qor::Product::Load(folder.File(), error);
    if (!product) return state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(product.get());
  }
  state.SetItemsProcessed(state.iterations() * kParameters);
}
BENCHMARK(BM_LoadModel)->Unit(benchmark::kMillisecond);

void BM_SaveModel(benchmark::State& state) {
  ModelFolder folder;
  if (!folder.Ok()) return state.SkipWithError("no temporary folder");
  std::string error;
  std::unique_ptr<qor::Product> product =
      qor::Product::LoadFromText(bench::ProductWithParameters(kParameters), "benchmark model", error);
  if (!product) return state.SkipWithError(error.c_str());
  for (auto _ : state) {
    if (!product->Save(folder.File(), error)) return state.SkipWithError(error.c_str());
  }
  state.SetItemsProcessed(state.iterations() * kParameters);
}
BENCHMARK(BM_SaveModel)->Unit(benchmark::kMillisecond);

} // namespace
