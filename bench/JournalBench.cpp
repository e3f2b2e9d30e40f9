// Replaying a journal of 10,000 user events on one edit panel with the journal runner, as events
// per second. The runner's start (process, module, model, panel) is timed on a journal without
// the events and taken off.
#include "ModelTexts.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kUserEvents = 10'000;

/// One round of user events that leaves the panel as it found it, so that rounds can follow each
/// other; `round` makes the typed texts differ.
std::vector<std::string> EventRound(int round) {
  const std::string number = std::to_string(round);
  return {
      R"(type PlmParamValueEditor "12.5")",
      "finish PlmParamValueEditor",
      R"(type PlmParamTitleEditor "Length )" + number + '"',
      "tick MinimalValueChkBox",
      R"(type PlmParamMinimalValueEditor "1")",
      "finish PlmParamMinimalValueEditor",
      "untick MinimalValueChkBox",
      "choose DisplayUnitCombo 2",
      "choose DisplayUnitCombo 0",
      R"(type PlmParamDescriptionEditor "Edited )" + number + '"',
  };
}

std::string Journal(int events) {
  std::string journal =
      "# The length's panel, edited by a user.\nmodel length.zmodel.json\nselect Bracket/Length\nedit\n";
  int written = 0;
  for (int round = 0; written < events; ++round) {
    for (const std::string& event : EventRound(round)) {
      if (written++ == events) break;
      journal += event + '\n';
    }
  }
  return journal;
}

void WriteFile(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

/// The journal runner beside this program (both are built into the same folder).
std::filesystem::path RunnerProgram() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "zundrel";
}

/// Runs `zundrel replay --quiet journal`; the exit status, or -1 when it could not be run.
int Replay(const std::filesystem::path& journal) {
  const std::string program = RunnerProgram().string();
  const std::string file = journal.string();
  std::vector<char*> arguments{const_cast<char*>(program.c_str()), const_cast<char*>("--quiet"),
                               const_cast<char*>("replay"), const_cast<char*>(file.c_str()), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t child = 0;
  const int spawned = posix_spawn(&child, program.c_str(), &actions, nullptr, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  int status = 0;
  if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
  return WEXITSTATUS(status);
}

double TimedReplay(const std::filesystem::path& journal, int& status) {
  const Clock::time_point start = Clock::now();
  status = Replay(journal);
  return std::chrono::duration<double>(Clock::now() - start).count();
}

void BM_ReplayJournal(benchmark::State& state) {
  std::string folderTemplate = (std::filesystem::temp_directory_path() / "zundrel-bench-XXXXXX").string();
  if (!mkdtemp(folderTemplate.data())) return state.SkipWithError("no temporary folder");
  const std::filesystem::path folder(folderTemplate);
  WriteFile(folder / "length.zmodel.json", bench::LengthWithValue());
  WriteFile(folder / "start.zjl", Journal(0));
  WriteFile(folder / "events.zjl", Journal(kUserEvents));
  for (auto _ : state) {
    int startStatus = 0;
    int eventsStatus = 0;
    const double start = TimedReplay(folder / "start.zjl", startStatus);
    const double events = TimedReplay(folder / "events.zjl", eventsStatus);
    if (startStatus != 0 || eventsStatus != 0) {
      state.SkipWithError("the journal runner did not replay the journal");
      break;
    }
    state.SetIterationTime(std::max(events - start, 1e-9));
  }
  std::filesystem::remove_all(folder);
  state.SetItemsProcessed(state.iterations() * kUserEvents);
  state.counters["events_per_second"] =
      benchmark::Counter(static_cast<double>(state.iterations() * kUserEvents), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ReplayJournal)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace
