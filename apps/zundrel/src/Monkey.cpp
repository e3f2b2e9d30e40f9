// Runs the monkey: a session of random events on every parameter's panel, then, on a failure, the
// shortest journal that still makes it.
#include "Monkey.h"

#include "MonkeyGenerator.h"
#include "MonkeyPlayer.h"

#include "Platform/JournalWords.h"
#include "Platform/Settings.h"
#include "Platform/UiModel.h"

#include <chrono>

namespace zundrel {
namespace {

/// Shrinking stops after this many replays or this long, with the shortest journal found so far.
constexpr int kMaxReplays = 4000;
constexpr std::chrono::seconds kMaxShrinkTime(180);

bool IsUserEvent(Verb verb) {
  return verb != Verb::Select && verb != Verb::Edit;
}

struct Run {
  std::vector<JournalCommand> steps;
  std::optional<MonkeyFailure> failure;
  /// The step that failed; steps.size() for a failure found when the session closed.
  std::size_t failedStep = 0;
};

/// What every session of the monkey is opened on.
struct MonkeyTarget {
  std::filesystem::path model;
  qor::SessionSettings settings;
};

/// Plays `steps` in a fresh session. Answers the first failure of the check `check`; nothing when
/// the steps pass, fail another check, or hold a step a person could not make.
std::optional<Run> Replay(const MonkeyTarget& target, const std::vector<JournalCommand>& steps,
                          const std::string& check) {
  std::string error;
  std::unique_ptr<MonkeyPlayer> player = MonkeyPlayer::Open(target.model, target.settings, error);
  if (!player) return std::nullopt;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    StepOutcome outcome = player->Play(steps[i]);
    if (!outcome.refused.empty()) {
      // A dropped step made this one impossible, unless the refusal is the failure itself.
      if (check != "refused") return std::nullopt;
      outcome.failure = MonkeyFailure{check, "a person could make '" + steps[i].text + "', but: " + outcome.refused};
    }
    if (!outcome.failure) continue;
    if (outcome.failure->check != check) return std::nullopt;
    player->Close();
    return Run{{steps.begin(), steps.begin() + static_cast<std::ptrdiff_t>(i) + 1}, outcome.failure, i};
  }
  std::optional<MonkeyFailure> left = player->Close();
  if (!left || left->check != check) return std::nullopt;
  return Run{steps, left, steps.size()};
}

/// Groups of steps that are dropped together, by index.
using StepGroups = std::vector<std::vector<std::size_t>>;

/// One group a panel: its `select`, its `edit` and its events.
StepGroups PanelGroups(const std::vector<JournalCommand>& steps) {
  StepGroups groups;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    if (steps[i].verb == Verb::Select || groups.empty()) groups.emplace_back();
    groups.back().push_back(i);
  }
  return groups;
}

/// One group a user event.
StepGroups EventGroups(const std::vector<JournalCommand>& steps) {
  StepGroups groups;
  for (std::size_t i = 0; i < steps.size(); ++i)
    if (IsUserEvent(steps[i].verb)) groups.push_back({i});
  return groups;
}

/// Drops steps while the failure stays: the panels before the failing one, then ever smaller runs
/// of user events (halving the runs, as delta debugging does).
class Shrinker {
public:
  Shrinker(MonkeyTarget target, Run failing)
      : _target(std::move(target)), _best(std::move(failing)), _start(std::chrono::steady_clock::now()) {}

  Run Shrink() {
    // Most failures need only the panel they happen in.
    const StepGroups panels = PanelGroups(_best.steps);
    if (panels.size() > 1) {
      const std::size_t lastPanel = panels.back().front();
      if (!Try({_best.steps.begin() + static_cast<std::ptrdiff_t>(lastPanel), _best.steps.end()})) {
        DropGroups(PanelGroups);
      }
    }
    DropGroups(EventGroups);
    return _best;
  }

private:
  bool OutOfTime() const {
    return _replays >= kMaxReplays || std::chrono::steady_clock::now() - _start > kMaxShrinkTime;
  }

  /// Keeps `candidate` when it still fails the same check.
  bool Try(const std::vector<JournalCommand>& candidate) {
    if (OutOfTime()) return false;
    ++_replays;
    std::optional<Run> run = Replay(_target, candidate, _best.failure->check);
    if (!run) return false;
    _best = std::move(*run);
    return true;
  }

  std::vector<JournalCommand> Without(const StepGroups& groups, std::size_t first, std::size_t count) const {
    std::vector<bool> dropped(_best.steps.size(), false);
    for (std::size_t group = first; group < first + count && group < groups.size(); ++group)
      for (std::size_t step : groups[group])
        dropped[step] = true;
    std::vector<JournalCommand> kept;
    for (std::size_t i = 0; i < _best.steps.size(); ++i)
      if (!dropped[i]) kept.push_back(_best.steps[i]);
    return kept;
  }

  void DropGroups(StepGroups (*grouping)(const std::vector<JournalCommand>&)) {
    StepGroups groups = grouping(_best.steps);
    for (std::size_t chunk = std::max<std::size_t>(1, groups.size() / 2); !OutOfTime(); chunk /= 2) {
      for (std::size_t first = 0; first < groups.size() && !OutOfTime();) {
        if (Try(Without(groups, first, chunk))) {
          groups = grouping(_best.steps);
        } else {
          first += chunk;
        }
      }
      if (chunk <= 1) break;
    }
  }

  MonkeyTarget _target;
  Run _best;
  std::chrono::steady_clock::time_point _start;
  int _replays = 0;
};

std::filesystem::path DefaultModel() {
  return qor::Settings().resourceDir / "samples" / "bracket.zmodel.json";
}

void PrintJournal(const MonkeyOptions& options, const std::filesystem::path& model, const Run& run, std::ostream& out) {
  out << "# zundrel monkey --seed " << options.seed << " --events " << options.events << " " << model.string() << "\n";
  std::string what = run.failure->what;
  for (std::size_t at = what.find('\n'); at != std::string::npos; at = what.find('\n', at))
    what.replace(at, 1, "\n#   ");
  out << "# fails the check '" << run.failure->check << "': " << what << "\n";
  out << "model " << qor::QuoteWord(model.string()) << "\n";
  for (const JournalCommand& step : run.steps)
    out << step.text << "\n";
}

} // namespace

int RunMonkey(const MonkeyOptions& options, const qor::SessionSettings& settings, std::ostream& out,
              std::ostream& errors) {
  const std::filesystem::path model = std::filesystem::absolute(options.model.empty() ? DefaultModel() : options.model);
  out << "monkey: seed " << options.seed << ", " << options.events << " events on " << model.string() << std::endl;
  std::string error;
  std::unique_ptr<MonkeyPlayer> player = MonkeyPlayer::Open(model, settings, error);
  if (!player) {
    errors << error << "\n";
    return 2;
  }
  const std::vector<std::string> parameters = ParameterPaths(player->Product());
  if (parameters.empty()) {
    errors << model.string() << ": the model holds no parameter\n";
    return 2;
  }

  MonkeyDice dice(options.seed);
  MonkeyGenerator generator(dice, parameters);
  Run run;
  long events = 0;
  while (events < options.events && !run.failure) {
    JournalCommand step = generator.Next();
    const StepOutcome outcome = player->Play(step);
    run.steps.push_back(step);
    if (IsUserEvent(step.verb)) ++events;
    if (!outcome.refused.empty()) {
      run.failure = MonkeyFailure{"refused", "a person could make '" + step.text + "', but: " + outcome.refused};
    } else {
      run.failure = outcome.failure;
    }
    run.failedStep = run.steps.size() - 1;
    generator.Played(step, qor::FrontDialog() != nullptr);
    if (generator.NoPanelOpens()) {
      errors << model.string() << ": no parameter of the model opens an edit panel\n";
      return 2;
    }
  }
  if (!run.failure) {
    run.failure = player->Close();
    run.failedStep = run.steps.size();
  } else {
    player->Close();
  }
  player.reset();

  if (!run.failure) {
    out << "monkey: " << events << " events on " << generator.Panels() << " panels (" << generator.Accepted()
        << " accepted, " << generator.Cancelled()
        << " cancelled), every check held\nmonkey: events made: " << generator.EventCounts() << std::endl;
    return 0;
  }
  out << "monkey: seed " << options.seed << ": the check '" << run.failure->check << "' failed at step "
      << run.failedStep + 1 << ": " << run.failure->what << std::endl;
  if (run.failedStep < run.steps.size()) run.steps.resize(run.failedStep + 1);
  const Run shortest = Shrinker(MonkeyTarget{model, settings}, run).Shrink();
  out << "monkey: the shortest journal found that fails it (" << shortest.steps.size() << " steps):\n";
  PrintJournal(options, model, shortest, out);
  return 1;
}

} // namespace zundrel
