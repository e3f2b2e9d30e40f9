// What the user did not change stays as it was, bit for bit: over generated parameters of every
// kind, value mode, unit, limit mode, tolerance and precision form and list size, with numbers of
// both signs from 1e-15 to 1e15 of the base unit, an OK on the untouched panel writes back what is
// stored; so does an OK after display-unit switches that end on the stored unit, and after list
// operations undone by hand.
//
// The default build runs 100,000 parameters (about 40 s on one core); the sanitizer build, over
// twenty times slower, runs the first 2,500 of the same sequence.
#include "PanelSession.h"
#include "ParameterSnapshot.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

// GCC names an address-sanitized build with a macro, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define ZUNDREL_ADDRESS_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZUNDREL_ADDRESS_SANITIZED 1
#endif
#endif

#ifdef ZUNDREL_ADDRESS_SANITIZED
constexpr int ParameterCount = 2'500;
#else
constexpr int ParameterCount = 100'000;
#endif
/// Parameters per product: a product is loaded once for many panels.
constexpr int BatchSize = 500;
constexpr int FailuresShown = 10;

enum class Kind { Boolean, String, Formatted, Integer, Real, Length, Angle, Mass, Time };
constexpr Kind Kinds[] = {Kind::Boolean, Kind::String, Kind::Formatted, Kind::Integer, Kind::Real,
                          Kind::Length,  Kind::Angle,  Kind::Mass,      Kind::Time};

const char* TypeName(Kind kind) {
  switch (kind) {
  case Kind::Boolean:
    return "BooleanParameter";
  case Kind::String:
    return "StringParameter";
  case Kind::Formatted:
    return "CodeFormattedStringParameter";
  case Kind::Integer:
    return "IntegerParameter";
  case Kind::Real:
    return "RealParameter";
  case Kind::Length:
    return "LengthParameter";
  case Kind::Angle:
    return "AngleParameter";
  case Kind::Mass:
    return "MassParameter";
  case Kind::Time:
    break;
  }
  return "TimeParameter";
}

const qor::MagnitudeDefinition* MagnitudeOf(Kind kind) {
  const auto& table = qor::MagnitudeTable();
  switch (kind) {
  case Kind::Length:
    return &table[0];
  case Kind::Angle:
    return &table[1];
  case Kind::Mass:
    return &table[2];
  case Kind::Time:
    return &table[3];
  default:
    return nullptr;
  }
}

bool IsText(Kind kind) {
  return kind == Kind::String || kind == Kind::Formatted;
}

/// What is done on the panel before OK.
enum class Scenario { Untouched, UnitSwitches, ListUndone };

struct GeneratedParameter {
  nlohmann::json entry;
  Kind kind = Kind::Real;
  int valueMode = 1;
  bool hasValue = false;
  std::size_t authorized = 0;
  std::size_t multiple = 0;
};

class Generator {
public:
  explicit Generator(std::uint64_t seed) : _random(seed) {}

  GeneratedParameter Next(int index) {
    GeneratedParameter made;
    made.kind = Kinds[Below(std::size(Kinds))];
    nlohmann::json& entry = made.entry;
    entry["id"] = "P" + std::to_string(index);
    entry["type"] = TypeName(made.kind);
    if (Chance(0.5)) entry["title"] = "Title " + std::to_string(index);
    if (Chance(0.3)) entry["role"] = "Role " + std::to_string(index);
    if (Chance(0.3)) entry["description"] = "About " + std::to_string(index);
    const qor::MagnitudeDefinition* magnitude = MagnitudeOf(made.kind);
    const qor::UnitDefinition* unit = magnitude ? &magnitude->DefaultUnit() : nullptr;
    if (magnitude && Chance(0.85)) {
      unit = &magnitude->units[Below(magnitude->units.size())];
      entry["displayUnit"] = std::string(unit->symbol);
    }

    // A Boolean without a single value would be shown the false line, and OK would write it.
    const double mode = Uniform(0.0, 1.0);
    made.valueMode = mode < 0.1 ? 0 : (mode < 0.7 || made.kind == Kind::Boolean ? 1 : 2);
    entry["valueMode"] = made.valueMode;
    std::vector<nlohmann::json> checked; // the numbers the range check compares with the limits
    if (made.valueMode == 1) {
      made.hasValue = Chance(0.85);
      const std::size_t size = Below(6);
      nlohmann::json list = nlohmann::json::array();
      for (std::size_t i = 0; i < size; ++i)
        list.push_back(Value(made.kind, list));
      if (made.hasValue) {
        // A value among its authorized values; one outside them is shown as the first.
        nlohmann::json value = size > 0 ? list[Below(size)] : Value(made.kind, list);
        entry["value"] = value;
        checked.push_back(value);
        for (const auto& item : list)
          checked.push_back(item);
      }
      made.authorized = size;
      if (size > 0) entry["authorized"] = list;
    }
    if (made.valueMode == 2) {
      const std::size_t size = Below(6);
      nlohmann::json list = nlohmann::json::array();
      for (std::size_t i = 0; i < size; ++i)
        list.push_back(Value(made.kind, list));
      made.multiple = size;
      if (size > 0) {
        entry["multiple"] = list;
        checked.insert(checked.end(), list.begin(), list.end());
      }
    }
    Limits(made, checked);
    const bool editable =
        made.valueMode == 1 && made.hasValue && made.authorized == 0 && (made.kind == Kind::Real || magnitude);
    Spreads(made, editable, unit);
    return made;
  }

  std::size_t Below(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(_random); }
  bool Chance(double probability) { return Uniform(0.0, 1.0) < probability; }
  double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(_random); }

private:
  /// 0 of either sign, or a number of either sign with a random mantissa between 1e-15 and 1e15.
  double Number() {
    if (Chance(0.05)) return Chance(0.5) ? 0.0 : -0.0;
    const double size = std::pow(10.0, Uniform(-15.0, 15.0));
    return Chance(0.5) ? -size : size;
  }

  double PositiveNumber() { return std::pow(10.0, Uniform(-15.0, 15.0)); }

  /// A value of the kind; sometimes the neighbour of an entry already in `list`, which 9 digits
  /// cannot tell apart from it.
  nlohmann::json Value(Kind kind, const nlohmann::json& list) {
    switch (kind) {
    case Kind::Boolean:
      return Chance(0.5);
    case Kind::String:
    case Kind::Formatted:
      return "Text " + std::to_string(Below(1000));
    case Kind::Integer:
      return static_cast<double>(static_cast<long>(Number() * 1e-6) % 2'000'000'000L);
    default:
      break;
    }
    if (!list.empty() && Chance(0.15)) {
      const double near = list[Below(list.size())].get<double>();
      return std::nextafter(near, Chance(0.5) ? INFINITY : -INFINITY);
    }
    return Number();
  }

  /// Limits of any mode that the stored numbers respect, sometimes exactly at an included limit;
  /// a limit that is off keeps a number of its own.
  void Limits(GeneratedParameter& made, const std::vector<nlohmann::json>& checked) {
    double lowest = INFINITY, highest = -INFINITY;
    for (const auto& value : checked) {
      if (!value.is_number()) continue;
      lowest = std::min(lowest, value.get<double>());
      highest = std::max(highest, value.get<double>());
    }
    if (lowest > highest) {
      lowest = Number();
      highest = lowest + std::fabs(lowest) + 1.0;
    }
    const int minMode = static_cast<int>(Below(4));
    const int maxMode = static_cast<int>(Below(4));
    const auto below = [&](double bound, int limitMode) {
      if (limitMode != 2 && Chance(0.2)) return bound;
      return bound - (std::fabs(bound) + 1e-15) * Uniform(0.001, 2.0);
    };
    const auto above = [&](double bound, int limitMode) {
      if (limitMode != 2 && Chance(0.2)) return bound;
      return bound + (std::fabs(bound) + 1e-15) * Uniform(0.001, 2.0);
    };
    double min = minMode == 0 ? (Chance(0.5) ? 0.0 : Number()) : below(lowest, minMode);
    double max = maxMode == 0 ? (Chance(0.5) ? 0.0 : Number()) : above(highest, maxMode);
    if (minMode != 0 && maxMode != 0 && min == max && (minMode == 2 || maxMode == 2)) max = above(max, 2);
    if (minMode != 0 || min != 0.0) made.entry["min"] = {{"value", min}, {"mode", minMode}};
    if (maxMode != 0 || max != 0.0) made.entry["max"] = {{"value", max}, {"mode", maxMode}};
  }

  /// Tolerances and precisions, none of them 0. Where the user can edit them they pass the
  /// checks: absolute tolerances below a positive value, precisions within the tolerances.
  void Spreads(GeneratedParameter& made, bool editable, const qor::UnitDefinition* unit) {
    const bool tolerances = Chance(0.6);
    const bool precisions = Chance(0.5);
    if (!editable) {
      if (tolerances) made.entry["tolerances"] = FreeSpread();
      if (precisions) made.entry["precisions"] = FreeSpread();
      return;
    }
    const double value = made.entry["value"].get<double>();
    bool percent = value <= 0.0 || Chance(0.5);
    double max = 0.0;
    if (percent) {
      max = Uniform(0.001, 100.0);
    } else {
      const double mks = value * Uniform(0.01, 0.5);
      max = unit ? unit->FromMKS(mks) : mks;
    }
    const double min = max * Uniform(0.05, 1.0);
    if (tolerances) made.entry["tolerances"] = {{"min", min}, {"max", max}, {"percent", percent}};
    if (!precisions) return;
    if (!tolerances) {
      made.entry["precisions"] = FreeSpread();
      return;
    }
    // Negative values turn percentages around: equal precisions pass either way.
    const double share = value > 0.0 ? Uniform(0.05, 1.0) : 1.0;
    made.entry["precisions"] = {{"min", min * share}, {"max", max * share}, {"percent", percent}};
  }

  nlohmann::json FreeSpread() {
    const double max = PositiveNumber();
    return {{"min", max * Uniform(0.05, 1.0)}, {"max", max}, {"percent", Chance(0.5)}};
  }

  std::mt19937_64 _random;
};

std::string ModelText(const std::vector<GeneratedParameter>& batch) {
  nlohmann::json parameters = nlohmann::json::array();
  for (const GeneratedParameter& made : batch)
    parameters.push_back(made.entry);
  const nlohmann::json model = {{"format", "zundrel-model"},
                                {"version", 1},
                                {"settings", {{"formats", {{"Code", {{"default", "C-0"}}}}}}},
                                {"root", {{"id", "Part"}, {"title", "Part"}, {"parameters", parameters}}}};
  return model.dump();
}

/// One product, whose parameters' panels are opened one after the other.
class BatchSession {
public:
  explicit BatchSession(const std::string& modelText) {
    std::string error;
    _product = qor::Product::LoadFromText(modelText, "generated model", error);
    if (!_product) ADD_FAILURE() << error;
    if (_product) qor::Product::SetCurrent(_product.get());
  }
  ~BatchSession() {
    QORDialogEngine::EndAll();
    qor::FlushDelayedDestruction();
    qor::Product::SetCurrent(nullptr);
  }
  BatchSession(const BatchSession&) = delete;
  BatchSession& operator=(const BatchSession&) = delete;

  bool Loaded() const { return _product != nullptr; }
  QORIPLMParameter_var Parameter(const std::string& path) const { return QORIPLMParameter_var(_product->Find(path)); }

  /// Opens the panel of `path` as the edit extension does; null when it does not open.
  QORVidCtl* Open(const std::string& path) {
    _father = QORHandle<QORSessionCommand>::Adopt(new QORSessionCommand());
    QORIEdit_var edit(_product->Find(path));
    if (!edit) return nullptr;
    auto selected = QORHandle<QORPathElement>::Adopt(new QORPathElement(_product->Chain(path)));
    QORCommand* command = edit->Activate(selected.get());
    if (!command) return nullptr;
    QORDialogEngine::Start(command, _father.get());
    QORVidFraDialog* frame = qor::FrontDialog();
    return frame ? dynamic_cast<QORVidCtl*>(frame->GetApplicativeWidget()) : nullptr;
  }

  /// Presses OK; what went wrong, or "" when the command ended with its OK notification and
  /// nothing else was said.
  std::string Ok() {
    QORVidFraDialog* frame = qor::FrontDialog();
    if (!frame) return "no frame";
    const qor::UserEventResult accepted = qor::UserAccept(*frame);
    std::string failure = accepted.done ? std::string() : "OK refused: " + accepted.reason;
    for (const qor::Fact& fact : qor::FactsSince(0)) {
      if (fact.kind == qor::FactKind::Warning || fact.kind == qor::FactKind::EventError) failure += " " + fact.text;
    }
    if (_father->GetLastNotification() != "ZundrelOKNotification") failure += " no OK notification";
    QORDialogEngine::EndAll();
    qor::FlushDelayedDestruction();
    qor::ClearFacts();
    return failure;
  }

private:
  std::unique_ptr<qor::Product> _product;
  QORHandle<QORSessionCommand> _father;
};

QORVidWidget* Control(QORVidCtl& panel, const char* name) {
  return qor::FindWidget(panel, name);
}

/// An entry text that the list does not show yet.
std::string NewEntry(Kind kind, QORVidCtlBaseCombo& combo) {
  std::string text = IsText(kind) ? "zz-added" : "424242";
  for (int line = 0; line < combo.GetLineCount(); ++line) {
    if (combo.GetLine(line).Utf8() == text) text += "1";
  }
  return text;
}

/// Display-unit switches, each to another unit, then back to the one the load selected.
std::string SwitchUnits(QORVidCtl& panel, Generator& random) {
  auto* combo = dynamic_cast<QORVidCtlBaseCombo*>(Control(panel, "DisplayUnitCombo"));
  if (!combo || combo->GetLineCount() < 2) return "no unit combo";
  const int stored = combo->GetSelectedIndex();
  const std::size_t switches = 1 + random.Below(3);
  for (std::size_t i = 0; i < switches; ++i) {
    int line = combo->GetSelectedIndex();
    while (line == combo->GetSelectedIndex())
      line = static_cast<int>(random.Below(static_cast<std::size_t>(combo->GetLineCount())));
    if (!qor::UserChoose(*combo, line).done) return "cannot choose a unit";
  }
  if (!qor::UserChoose(*combo, stored).done) return "cannot choose the stored unit";
  return std::string();
}

/// Adds an entry to the list of the value mode, deletes it, and selects the line shown before.
std::string UndoListOperation(QORVidCtl& panel, const GeneratedParameter& made) {
  const bool authorized = made.valueMode == 1;
  auto* combo = dynamic_cast<QORVidCtlBaseCombo*>(Control(panel, authorized ? "AuthValuesCombo" : "MutliValuesCombo"));
  auto* editor = dynamic_cast<QORVidCtlLineEditor*>(
      Control(panel, authorized ? "PlmParamAuthValueEditor" : "PlmParamMultiValueEditor"));
  auto* add = dynamic_cast<QORVidCtlButton*>(Control(panel, authorized ? "AddAuthValueBtn" : "AddMultiValueBtn"));
  auto* remove =
      dynamic_cast<QORVidCtlButton*>(Control(panel, authorized ? "DeleteAuthValueBtn" : "DeleteMultiValueBtn"));
  if (!combo || !editor || !add || !remove) return "no list controls";
  const int shown = combo->GetSelectedIndex();
  const int lines = combo->GetLineCount();
  if (!qor::UserType(*editor, QORUnicodeString(NewEntry(made.kind, *combo))).done) return "cannot type an entry";
  if (!qor::UserClick(*add).done) return "cannot add";
  if (combo->GetLineCount() != lines + 1) return "the entry was not added";
  if (!qor::UserChoose(*combo, lines).done) return "cannot choose the new entry";
  if (!qor::UserClick(*remove).done) return "cannot delete";
  if (combo->GetLineCount() != lines) return "the entry was not deleted";
  if (lines > 0 && !qor::UserChoose(*combo, std::max(shown, 0)).done) return "cannot choose the line shown before";
  return std::string();
}

std::vector<Scenario> ScenariosOf(const GeneratedParameter& made) {
  std::vector<Scenario> scenarios{Scenario::Untouched};
  if (MagnitudeOf(made.kind)) scenarios.push_back(Scenario::UnitSwitches);
  const bool authorizedChoice = made.valueMode == 1 && made.hasValue && made.authorized > 0;
  const bool multiple = made.valueMode == 2;
  if (made.kind != Kind::Boolean && (authorizedChoice || multiple)) scenarios.push_back(Scenario::ListUndone);
  return scenarios;
}

const char* NameOf(Scenario scenario) {
  switch (scenario) {
  case Scenario::Untouched:
    return "untouched";
  case Scenario::UnitSwitches:
    return "after unit switches";
  case Scenario::ListUndone:
    break;
  }
  return "after a list operation undone";
}

class PanelLossless : public ::testing::Test {
protected:
  static void SetUpTestSuite() { LoadZundrelModule(); }
};

TEST_F(PanelLossless, OkKeepsEveryStoredNumberOfGeneratedParameters) {
  Generator random(20240611);
  int failures = 0;
  // Confirmed panels by scenario.
  std::map<Scenario, int> confirmed;
  for (int first = 0; first < ParameterCount && failures < FailuresShown; first += BatchSize) {
    std::vector<GeneratedParameter> batch;
    for (int index = first; index < std::min(first + BatchSize, ParameterCount); ++index)
      batch.push_back(random.Next(index));
    BatchSession session(ModelText(batch));
    ASSERT_TRUE(session.Loaded());
    for (const GeneratedParameter& made : batch) {
      const std::string path = "Part/" + made.entry["id"].get<std::string>();
      QORIPLMParameter_var parameter = session.Parameter(path);
      const ParameterSnapshot stored = Snapshot(*parameter);
      for (Scenario scenario : ScenariosOf(made)) {
        QORVidCtl* panel = session.Open(path);
        ASSERT_NE(panel, nullptr) << made.entry.dump();
        std::string failure;
        if (scenario == Scenario::UnitSwitches) failure = SwitchUnits(*panel, random);
        if (scenario == Scenario::ListUndone) failure = UndoListOperation(*panel, made);
        const std::string okFailure = session.Ok();
        const std::string changed = Differences(stored, Snapshot(*parameter));
        if (failure.empty() && okFailure.empty() && changed.empty()) {
          ++confirmed[scenario];
          continue;
        }
        ADD_FAILURE() << NameOf(scenario) << ": " << made.entry.dump() << "\n"
                      << failure << okFailure << "\n"
                      << changed;
        if (++failures >= FailuresShown) break;
      }
      if (failures >= FailuresShown) break;
    }
  }
  // Every parameter is confirmed untouched; a fair share of them after each kind of edit undone.
  EXPECT_EQ(confirmed[Scenario::Untouched], ParameterCount);
  EXPECT_GE(confirmed[Scenario::UnitSwitches], ParameterCount / 3);
  EXPECT_GE(confirmed[Scenario::ListUndone], ParameterCount / 5);
}

} // namespace
