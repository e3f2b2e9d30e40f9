// Versions, branches and merges in an SQLite repository: the diff of two versions of a product of
// 10^6 parameters against opening both, the merge of two branches of a product of 10^5 parameters,
// 1,000 fields changed on each, against their diff, and one commit on a branch of a product with 100
// branches and 10^4 revisions against one on a fresh product. Each pair is timed in turns.
#include "Parameters/QORIPLMParameter.h"
#include "Platform/Facts.h"
#include "Platform/ProductChanges.h"
#include "Platform/ProductCompare.h"
#include "Platform/ProductModel.h"
#include "Platform/ProductState.h"
#include "Platform/Repository.h"
#include "Platform/Settings.h"

#include "ModelTexts.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

/// Fields changed on each side.
constexpr int kChangedFields = 1'000;

double SecondsSince(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

/// `prefix` and `number` ("Bracket/P8"), appended rather than joined: GCC 12 at -O3 warns falsely
/// (-Wrestrict) on a literal joined to a temporary string.
std::string Numbered(const char* prefix, long number, const char* suffix = "") {
  std::string text = prefix;
  text += std::to_string(number);
  text += suffix;
  return text;
}

/// A folder of the process's own, removed at its end.
class Scratch {
public:
  Scratch() {
    std::string folder = (std::filesystem::temp_directory_path() / "zundrel-lines-bench-XXXXXX").string();
    if (mkdtemp(folder.data())) _folder = folder;
  }
  ~Scratch() {
    if (!_folder.empty()) std::filesystem::remove_all(_folder);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  bool Ok() const { return !_folder.empty(); }
  std::string Url(const std::string& name) const { return "sqlite:" + (_folder / name).string(); }

private:
  std::filesystem::path _folder;
};

Scratch& Folder() {
  static Scratch folder;
  return folder;
}

void UseSessionSettings() {
  static qor::SessionSettings settings;
  qor::SetCurrentSessionSettings(&settings);
}

/// A repository at `url` (made anew) holding the flat product of `count` parameters as revision 1.
std::shared_ptr<qor::Repository> ImportFlat(const std::string& url, int count, std::string& error) {
  std::unique_ptr<qor::Product> product =
      qor::Product::LoadFromText(bench::FlatProduct(count).text, "bench.zmodel.json", error);
  std::optional<qor::RepositoryAddress> address = product ? qor::ParseRepositoryUrl(url, ".", error) : std::nullopt;
  std::shared_ptr<qor::Repository> repository =
      address ? qor::Repository::Open(*address, qor::Repository::OpenMode::Create, error) : nullptr;
  if (!repository || !repository->Import(*product, "bench", error)) return nullptr;
  return repository;
}

qor::ProductAddress At(const qor::Repository& repository, const std::string& name = "", std::int64_t revision = 0) {
  return {repository.Address(), "Bracket", name, revision};
}

/// The paths of `kChangedFields` Real parameters of a flat product of `count`, spread evenly, the
/// first at `offset` Real parameters in.
std::vector<std::string> SpreadReals(int count, int offset) {
  std::vector<std::string> paths;
  const int reals = count / 6;
  const int step = std::max(1, reals / kChangedFields);
  for (int k = 0; k < kChangedFields; ++k)
    paths.push_back(Numbered("Bracket/P", 6 * ((offset + k * step) % reals) + 2));
  return paths;
}

/// One revision of `line` that sets each of `paths` to a value of its own, made as a session makes
/// it; "" when committed, else why not.
std::string CommitValues(qor::Repository& repository, const std::string& line, const std::vector<std::string>& paths,
                         double base) {
  std::string error;
  std::unique_ptr<qor::RepositoryProduct> hold;
  std::unique_ptr<qor::Product> product = repository.Load(At(repository, line), hold, error);
  if (!product) return error;
  qor::Product::SetCurrent(product.get());
  qor::ChangeRecording recording(*product);
  double value = base;
  for (const std::string& path : paths)
    QORIPLMParameter_var(product->Find(path))->SetRealValue(value += 0.001);
  const qor::ProductChange change = recording.Finish();
  const qor::CommitOutcome outcome = hold->Commit(*product, change, {"bench", "QORPLMParmEditCmd", {}, {}});
  qor::Product::SetCurrent(nullptr);
  return outcome.Committed() ? std::string() : outcome.message;
}

/// The diff of two versions of a product of N parameters that differ in 1,000 values, each state
/// read from the repository's rows (the older rewound through the changes since), against opening
/// both versions as products.
void BM_DiffOfVersionsAgainstOpeningBoth(benchmark::State& state) {
  if (!Folder().Ok()) return state.SkipWithError("no temporary folder");
  UseSessionSettings();
  const int count = static_cast<int>(state.range(0));
  std::string error;
  std::shared_ptr<qor::Repository> repository =
      ImportFlat(Folder().Url(Numbered("versions-", count, ".db")), count, error);
  if (!repository || !repository->MakeVersion(At(*repository), "v1", "", "bench").Committed())
    return state.SkipWithError(error.c_str());
  error = CommitValues(*repository, "", SpreadReals(count, 0), 0.5);
  if (!error.empty() || !repository->MakeVersion(At(*repository), "v2", "", "bench").Committed())
    return state.SkipWithError(error.c_str());

  std::vector<double> diffTimes;
  std::vector<double> openTimes;
  std::size_t changed = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    std::optional<qor::ProductState> first = repository->ReadState(At(*repository, "v1"), error);
    std::optional<qor::ProductState> second =
        first ? repository->ReadState(At(*repository, "v2"), error) : std::nullopt;
    if (!second) return state.SkipWithError(error.c_str());
    const qor::ProductDifference difference = qor::CompareStates(*first, *second);
    const double diffSeconds = SecondsSince(start);
    changed = difference.changed.size();

    start = Clock::now();
    std::unique_ptr<qor::RepositoryProduct> firstHold;
    std::unique_ptr<qor::RepositoryProduct> secondHold;
    std::unique_ptr<qor::Product> opened = repository->Load(At(*repository, "v1"), firstHold, error);
    std::unique_ptr<qor::Product> other = opened ? repository->Load(At(*repository, "v2"), secondHold, error) : nullptr;
    const double openSeconds = SecondsSince(start);
    if (!other) return state.SkipWithError(error.c_str());
    state.SetIterationTime(diffSeconds);
    diffTimes.push_back(diffSeconds);
    openTimes.push_back(openSeconds);
  }
  if (changed != static_cast<std::size_t>(kChangedFields)) return state.SkipWithError("the diff missed changes");
  state.counters["diff_ms"] = Median(diffTimes) * 1e3;
  state.counters["open_both_ms"] = Median(openTimes) * 1e3;
  state.counters["ratio"] = Median(diffTimes) / Median(openTimes);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_DiffOfVersionsAgainstOpeningBoth)
    ->Arg(1'000'000)
    ->Iterations(3)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// The merge of a branch of a product of N parameters into another, each with 1,000 values changed
/// since they started (none the same), written as a revision, against the diff of the two branches.
/// Each merge goes into a fresh copy of the target, made untimed.
void BM_MergeOfBranchesAgainstDiff(benchmark::State& state) {
  if (!Folder().Ok()) return state.SkipWithError("no temporary folder");
  UseSessionSettings();
  const int count = static_cast<int>(state.range(0));
  std::string error;
  std::shared_ptr<qor::Repository> repository =
      ImportFlat(Folder().Url(Numbered("merge-", count, ".db")), count, error);
  if (!repository) return state.SkipWithError(error.c_str());
  for (const char* branch : {"ours", "theirs"})
    if (!repository->MakeBranch(At(*repository), branch, "bench").Committed())
      return state.SkipWithError("the branches were not made");
  const int half = std::max(1, count / 6 / kChangedFields / 2);
  error = CommitValues(*repository, "ours", SpreadReals(count, 0), 0.5);
  if (error.empty()) error = CommitValues(*repository, "theirs", SpreadReals(count, half), 0.7);
  if (!error.empty()) return state.SkipWithError(error.c_str());

  std::vector<double> mergeTimes;
  std::vector<double> diffTimes;
  std::vector<double> ratios;
  int copy = 0;
  for (auto _ : state) {
    const std::string target = Numbered("ours-", ++copy);
    if (!repository->MakeBranch(At(*repository, "ours"), target, "bench").Committed())
      return state.SkipWithError("the target was not copied");
    Clock::time_point start = Clock::now();
    const qor::LineMergeOutcome merged = repository->Merge(At(*repository, "theirs"), target, {}, "bench");
    const double mergeSeconds = SecondsSince(start);
    if (!merged.commit.Committed()) return state.SkipWithError(merged.commit.message.c_str());

    start = Clock::now();
    std::optional<qor::ProductState> ours = repository->ReadState(At(*repository, "ours"), error);
    std::optional<qor::ProductState> theirs =
        ours ? repository->ReadState(At(*repository, "theirs"), error) : std::nullopt;
    if (!theirs) return state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(qor::CompareStates(*ours, *theirs));
    const double diffSeconds = SecondsSince(start);
    state.SetIterationTime(mergeSeconds);
    mergeTimes.push_back(mergeSeconds);
    diffTimes.push_back(diffSeconds);
    ratios.push_back(mergeSeconds / diffSeconds);
  }
  state.counters["merge_ms"] = Median(mergeTimes) * 1e3;
  state.counters["diff_ms"] = Median(diffTimes) * 1e3;
  state.counters["ratio"] = Median(ratios);
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MergeOfBranchesAgainstDiff)
    ->Arg(100'000)
    ->Iterations(5)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// A session's product of a line, committing one edit of one value at a time.
class EditingSession {
public:
  EditingSession(qor::Repository& repository, const std::string& line, std::string& error)
      : _product(repository.Load(At(repository, line), _hold, error)) {}
  bool Ok() const { return _product != nullptr; }
  /// The time one commit of a new value takes; negative with `error` set when it failed.
  double Commit(const std::string& path, double value, std::string& error) {
    qor::Product::SetCurrent(_product.get());
    qor::ChangeRecording recording(*_product);
    QORIPLMParameter_var(_product->Find(path))->SetRealValue(value);
    const qor::ProductChange change = recording.Finish();
    const Clock::time_point start = Clock::now();
    const qor::CommitOutcome outcome = _hold->Commit(*_product, change, {"bench", "QORPLMParmEditCmd", {}, {}});
    const double seconds = SecondsSince(start);
    qor::Product::SetCurrent(nullptr);
    if (!outcome.Committed()) {
      error = outcome.message;
      return -1;
    }
    return seconds;
  }

private:
  std::unique_ptr<qor::RepositoryProduct> _hold;
  std::unique_ptr<qor::Product> _product;
};

/// The product every commit benchmark of lines edits.
constexpr int kLinesProductSize = 1'000;
constexpr int kBranches = 100;
constexpr int kRevisions = 10'000;

/// One commit of an edit on a branch of a product with 100 branches and 10,000 revisions (100 on
/// each branch), against one on a fresh product of the same size in a repository of its own.
void BM_CommitOnABranchAgainstAFreshProduct(benchmark::State& state) {
  if (!Folder().Ok()) return state.SkipWithError("no temporary folder");
  UseSessionSettings();
  std::string error;
  std::shared_ptr<qor::Repository> busy = ImportFlat(Folder().Url("busy.db"), kLinesProductSize, error);
  std::shared_ptr<qor::Repository> fresh =
      busy ? ImportFlat(Folder().Url("fresh.db"), kLinesProductSize, error) : nullptr;
  if (!fresh) return state.SkipWithError(error.c_str());
  for (int branch = 0; branch < kBranches; ++branch) {
    const std::string name = Numbered("b", branch);
    if (!busy->MakeBranch(At(*busy), name, "bench").Committed()) return state.SkipWithError("a branch was not made");
    EditingSession session(*busy, name, error);
    if (!session.Ok()) return state.SkipWithError(error.c_str());
    for (int revision = 0; revision < kRevisions / kBranches; ++revision)
      if (session.Commit(Numbered("Bracket/P", 6 * (revision % 100) + 2), revision + 0.5, error) < 0)
        return state.SkipWithError(error.c_str());
  }
  EditingSession onBranch(*busy, "b50", error);
  EditingSession onFresh(*fresh, "", error);
  if (!onBranch.Ok() || !onFresh.Ok()) return state.SkipWithError(error.c_str());

  std::vector<double> branchTimes;
  std::vector<double> freshTimes;
  int edit = 0;
  for (auto _ : state) {
    const double value = 100.0 + (++edit % 2);
    const double branchSeconds = onBranch.Commit("Bracket/P8", value, error);
    const double freshSeconds = branchSeconds < 0 ? -1 : onFresh.Commit("Bracket/P8", value, error);
    if (freshSeconds < 0) return state.SkipWithError(error.c_str());
    state.SetIterationTime(branchSeconds);
    branchTimes.push_back(branchSeconds);
    freshTimes.push_back(freshSeconds);
  }
  state.counters["branch_us"] = Median(branchTimes) * 1e6;
  state.counters["fresh_us"] = Median(freshTimes) * 1e6;
  state.counters["ratio"] = Median(branchTimes) / Median(freshTimes);
}
BENCHMARK(BM_CommitOnABranchAgainstAFreshProduct)
    ->Iterations(1'000)
    ->Repetitions(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

} // namespace
