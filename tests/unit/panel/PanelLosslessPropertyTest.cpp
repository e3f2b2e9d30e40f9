// What the user did not change stays as it was, bit for bit. Parameters are generated from the
// model file's own table: every field present or absent in every value mode (a value, authorized
// values and multiple values each in any mode, a value outside its authorized values, a Boolean
// with multiple values, a String with limits), limits of every mode, tolerances and precisions
// of every form (percent and absolute, one-sided and zero pairs), integers at the ends of their
// range, and every implementation class. An OK on the untouched panel writes back what is stored;
// so does an OK after display-unit switches that end on the stored unit, after list operations
// undone by hand, and after a new title, which alone changes. An integer beyond the range refuses
// its model file, naming the field and the range.
//
// The default build runs 100,000 parameters, the sanitizer build (over twenty times slower) 2,500,
// in slices that CTest runs side by side.
#include "PanelSession.h"
#include "ParameterSnapshot.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <map>
#include <optional>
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
/// Each slice is a test of its own, with its own sequence.
constexpr int SliceCount = 8;
/// Parameters per product: a product is loaded once for many panels.
constexpr int BatchSize = 500;
constexpr int FailuresShown = 10;
constexpr double LowestInteger = -2147483648.0;
constexpr double HighestInteger = 2147483647.0;

enum class Kind { Boolean, String, Formatted, Integer, Real, Length, Angle, Mass, Time };
constexpr Kind Kinds[] = {Kind::Boolean, Kind::String, Kind::Formatted, Kind::Integer, Kind::Real,
                          Kind::Length,  Kind::Angle,  Kind::Mass,      Kind::Time};
constexpr const char* Classes[] = {"PCCMemPlmParameter", "PCCMemParameterUsage", "PCCMemParameterAggregation",
                                   "PCCMemComputedParameter"};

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

/// Kinds whose entries the range check compares with the limits.
bool IsNumber(Kind kind) {
  return kind != Kind::Boolean && !IsText(kind);
}

/// What is done on the panel before OK.
enum class Scenario {
  Untouched,
  UnitSwitches,
  ListUndone,
  // One edit, which alone is written.
  TitleEdited,
  UnitChanged,
  MaximumEdited,
  AuthorizedValuesDeletedAndValueTakenAway,
};

struct GeneratedParameter {
  nlohmann::json entry;
  Kind kind = Kind::Real;
  /// As the parameter reads it: 1 when the field is absent.
  int valueMode = 1;
  bool hasValue = false;
  std::size_t authorized = 0;
  std::size_t multiple = 0;
  /// Which of the one-edit scenarios this parameter takes.
  bool titleEdited = false;
  bool unitChanged = false;
  bool maximumEdited = false;
  bool authorizedDeleted = false;
  /// The JSON path, below the parameter, of an integer beyond the range; empty when there is none.
  std::string beyondRange;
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
    if (Chance(0.2)) entry["class"] = Classes[Below(std::size(Classes))];
    Text(entry, "title", "Title " + std::to_string(index));
    Text(entry, "role", "Role " + std::to_string(index));
    Text(entry, "description", "About " + std::to_string(index));
    const qor::MagnitudeDefinition* magnitude = MagnitudeOf(made.kind);
    const qor::UnitDefinition* unit = magnitude ? &magnitude->DefaultUnit() : nullptr;
    if (magnitude && Chance(0.8)) {
      unit = &magnitude->units[Below(magnitude->units.size())];
      entry["displayUnit"] = std::string(unit->symbol);
    }

    const double mode = Uniform(0.0, 1.0);
    made.valueMode = mode < 0.15 ? 0 : (mode < 0.65 ? 1 : 2);
    if (made.valueMode != 1 || Chance(0.7)) entry["valueMode"] = made.valueMode;
    const bool single = made.valueMode == 1;
    const bool multipleMode = made.valueMode == 2;

    // Each list in any mode; an empty one is written as [] now and then, which is none.
    nlohmann::json authorized = List(made.kind, single ? 0.5 : 0.2);
    nlohmann::json multiple = List(made.kind, multipleMode ? 0.8 : 0.2);
    const bool hasValue = Chance(single ? 0.85 : 0.3);
    nlohmann::json value;
    if (hasValue) {
      const double where = Uniform(0.0, 1.0);
      // Among its authorized values, a neighbour that 9 digits cannot tell apart, or outside them.
      if (!authorized.empty() && where < 0.6) {
        value = authorized[Below(authorized.size())];
      } else if (!authorized.empty() && where < 0.8 && !IsText(made.kind) && made.kind != Kind::Boolean) {
        value = Neighbour(made.kind, authorized[Below(authorized.size())]);
      } else {
        value = Value(made.kind, authorized);
      }
      entry["value"] = value;
    }
    if (!authorized.empty() || Chance(0.05)) entry["authorized"] = authorized;
    if (!multiple.empty() || Chance(0.05)) entry["multiple"] = multiple;
    made.hasValue = single && hasValue;
    made.authorized = authorized.size();
    made.multiple = multiple.size();
    if (made.kind == Kind::Integer && Chance(0.03)) PutBeyondRange(made);

    // The range check compares the value and its authorized values with the limits where the panel
    // shows a value, and the multiple values where it shows them.
    std::vector<double> checked;
    if (IsNumber(made.kind) && made.hasValue) {
      checked.push_back(value.get<double>());
      for (const auto& item : authorized)
        checked.push_back(item.get<double>());
    }
    if (IsNumber(made.kind) && multipleMode) {
      for (const auto& item : multiple)
        checked.push_back(item.get<double>());
    }
    Limits(made, checked);
    // The tolerance checks look at what the user can edit: a typed single number.
    const bool editable =
        made.hasValue && authorized.empty() && (made.kind == Kind::Real || magnitude) && made.beyondRange.empty();
    Spreads(made, editable, unit);
    made.titleEdited = Chance(0.25);
    made.unitChanged = magnitude && Chance(0.35);
    made.maximumEdited = Chance(0.35);
    made.authorizedDeleted = Chance(0.5);
    return made;
  }

  std::size_t Below(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(_random); }
  bool Chance(double probability) { return Uniform(0.0, 1.0) < probability; }
  double Uniform(double low, double high) { return std::uniform_real_distribution<double>(low, high)(_random); }

private:
  /// A text field absent, empty or set.
  void Text(nlohmann::json& entry, const char* field, const std::string& text) {
    const double form = Uniform(0.0, 1.0);
    if (form < 0.4) return;
    entry[field] = form < 0.5 ? std::string() : text;
  }

  /// 0 of either sign, or a number of either sign with a random mantissa between 1e-15 and 1e15.
  double Number() {
    if (Chance(0.05)) return Chance(0.5) ? 0.0 : -0.0;
    const double size = std::pow(10.0, Uniform(-15.0, 15.0));
    return Chance(0.5) ? -size : size;
  }

  double PositiveNumber() { return std::pow(10.0, Uniform(-15.0, 15.0)); }

  /// A whole number of the range, often at one of its ends.
  double Integer() {
    const double form = Uniform(0.0, 1.0);
    if (form < 0.1) return LowestInteger;
    if (form < 0.2) return HighestInteger;
    if (form < 0.25) return 0.0;
    return std::trunc(Uniform(LowestInteger, HighestInteger) * std::pow(10.0, -Uniform(0.0, 9.0)));
  }

  /// A value of the kind that `list` does not hold yet, where the kind has enough of them.
  nlohmann::json Value(Kind kind, const nlohmann::json& list) {
    switch (kind) {
    case Kind::Boolean:
      return Chance(0.5);
    case Kind::String:
    case Kind::Formatted: {
      static const char* const odd[] = {"", " spaced ", "é ✓", "Text"};
      if (Chance(0.2)) return odd[Below(std::size(odd))];
      return "Text " + std::to_string(Below(1000));
    }
    case Kind::Integer:
      return Integer();
    default:
      break;
    }
    if (!list.empty() && Chance(0.15)) return Neighbour(kind, list[Below(list.size())]);
    return Number();
  }

  /// The next number after `near`, which 9 digits cannot tell apart from it; a whole neighbour
  /// within the range for integers.
  nlohmann::json Neighbour(Kind kind, const nlohmann::json& near) {
    const double number = near.get<double>();
    if (kind == Kind::Integer) return number < HighestInteger ? number + 1.0 : number - 1.0;
    return std::nextafter(number, Chance(0.5) ? INFINITY : -INFINITY);
  }

  /// A list of up to five values; now and then one of them twice.
  nlohmann::json List(Kind kind, double presence) {
    nlohmann::json list = nlohmann::json::array();
    if (!Chance(presence)) return list;
    const std::size_t size = Below(6);
    for (std::size_t i = 0; i < size; ++i)
      list.push_back(!list.empty() && Chance(0.05) ? list[Below(list.size())] : Value(kind, list));
    return list;
  }

  /// An integer just beyond the range, as the value or as a list entry.
  void PutBeyondRange(GeneratedParameter& made) {
    const double beyond = Chance(0.5) ? HighestInteger + 1.0 : LowestInteger - 1.0 - Below(1000);
    for (const char* field : {"authorized", "multiple"}) {
      if (!made.entry.contains(field) || made.entry[field].empty() || Chance(0.5)) continue;
      const std::size_t at = Below(made.entry[field].size());
      made.entry[field][at] = beyond;
      made.beyondRange = std::string(field) + "/" + std::to_string(at);
      return;
    }
    made.entry["value"] = beyond;
    made.beyondRange = "value";
  }

  /// Limits of any mode (3 included) that the checked numbers respect, sometimes exactly at an
  /// included limit; a limit that is off keeps a number of its own now and then.
  void Limits(GeneratedParameter& made, const std::vector<double>& checked) {
    double lowest = INFINITY, highest = -INFINITY;
    for (double number : checked) {
      lowest = std::min(lowest, number);
      highest = std::max(highest, number);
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
    if (minMode != 0 || min != 0.0 || Chance(0.1)) made.entry["min"] = {{"value", min}, {"mode", minMode}};
    if (maxMode != 0 || max != 0.0 || Chance(0.1)) made.entry["max"] = {{"value", max}, {"mode", maxMode}};
  }

  /// Tolerances and precisions. Where the user can edit them they pass the checks: absolute
  /// tolerances below a positive value, precisions within the tolerances, or zero pairs; elsewhere
  /// they take any form.
  void Spreads(GeneratedParameter& made, bool editable, const qor::UnitDefinition* unit) {
    const bool tolerances = Chance(0.6);
    const bool precisions = Chance(0.5);
    if (!editable) {
      if (tolerances) made.entry["tolerances"] = FreeSpread();
      if (precisions) made.entry["precisions"] = FreeSpread();
      return;
    }
    const double value = made.entry["value"].get<double>();
    if (tolerances && Chance(0.1)) {
      made.entry["tolerances"] = ZeroPair();
      if (precisions) made.entry["precisions"] = Chance(0.5) ? ZeroPair() : FreeSpread(false);
      return;
    }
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
      made.entry["precisions"] = Chance(0.2) ? ZeroPair() : FreeSpread(false);
      return;
    }
    // Negative values turn percentages around: equal precisions pass either way.
    const double share = value > 0.0 ? Uniform(0.05, 1.0) : 1.0;
    made.entry["precisions"] = Chance(0.1) ? ZeroPair()
                                           : nlohmann::json{{"min", min * share}, {"max", max * share}, {"percent", percent}};
  }

  nlohmann::json ZeroPair() { return {{"min", 0.0}, {"max", 0.0}, {"percent", Chance(0.5)}}; }

  /// Any pair: both bounds set, one-sided (either side 0), or both 0; `oneSided` false keeps the
  /// pairs that the checks take when the tolerances are 0.
  nlohmann::json FreeSpread(bool oneSided = true) {
    const double max = PositiveNumber();
    double min = max * Uniform(0.05, 1.0);
    double upper = max;
    const double form = Uniform(0.0, 1.0);
    if (oneSided && form < 0.15) min = 0.0;
    if (oneSided && form >= 0.15 && form < 0.25) upper = 0.0;
    if (oneSided && form >= 0.25 && form < 0.3) min = upper = 0.0;
    return {{"min", min}, {"max", upper}, {"percent", Chance(0.5)}};
  }

  std::mt19937_64 _random;
};

std::string ModelText(const std::vector<nlohmann::json>& parameters) {
  const nlohmann::json model = {{"format", "zundrel-model"},
                                {"version", 1},
                                {"settings", {{"formats", {{"Code", {{"default", "C-0"}}}}}}},
                                {"root", {{"id", "Part"}, {"title", "Part"}, {"parameters", parameters}}}};
  return model.dump();
}

/// A model whose one parameter holds an integer beyond the range is refused, and the message names
/// the field and the range. "" when it is.
std::string RefusalOf(const GeneratedParameter& made) {
  std::string error;
  const std::unique_ptr<qor::Product> product = qor::Product::LoadFromText(ModelText({made.entry}), "beyond", error);
  if (product) return "a model with an integer beyond the range loads";
  const std::string field = "/root/parameters/0/" + made.beyondRange;
  if (error.find(field) == std::string::npos || error.find("-2147483648 to 2147483647") == std::string::npos)
    return "the refusal names another field or no range: " + error;
  return std::string();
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

/// What a scenario that the panel's state does not allow answers: it is not counted.
const std::string NotApplicable = "not applicable";

/// Adds an entry to the list of the value mode, deletes it, and selects the line shown before. A
/// value outside its authorized values shows no line, which no hand can select again.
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
  if (authorized && shown < 0) return NotApplicable;
  if (!qor::UserType(*editor, QORUnicodeString(NewEntry(made.kind, *combo))).done) return "cannot type an entry";
  if (!qor::UserClick(*add).done) return "cannot add";
  if (combo->GetLineCount() != lines + 1) return "the entry was not added";
  if (!qor::UserChoose(*combo, lines).done) return "cannot choose the new entry";
  if (!qor::UserClick(*remove).done) return "cannot delete";
  if (combo->GetLineCount() != lines) return "the entry was not deleted";
  if (lines > 0 && !qor::UserChoose(*combo, std::max(shown, 0)).done) return "cannot choose the line shown before";
  return std::string();
}

std::string NewTitle(const GeneratedParameter& made) {
  return "Edited " + made.entry["id"].get<std::string>();
}

std::string EditTitle(QORVidCtl& panel, const GeneratedParameter& made) {
  auto* editor = dynamic_cast<QORVidCtlLineEditor*>(Control(panel, "PlmParamTitleEditor"));
  if (!editor) return "no title editor";
  if (!qor::UserType(*editor, QORUnicodeString(NewTitle(made))).done) return "cannot type a title";
  return std::string();
}

/// The unit of line `line` of the display unit combo, which lists the magnitude's units in order.
const qor::UnitDefinition& UnitOfLine(const qor::MagnitudeDefinition& magnitude, int line) {
  return magnitude.units[static_cast<std::size_t>(line)];
}

const qor::UnitDefinition& StoredUnit(const GeneratedParameter& made) {
  const qor::MagnitudeDefinition& magnitude = *MagnitudeOf(made.kind);
  const std::string symbol = made.entry.contains("displayUnit") ? made.entry["displayUnit"].get<std::string>() : "";
  for (const qor::UnitDefinition& unit : magnitude.units) {
    if (unit.symbol == symbol) return unit;
  }
  return magnitude.DefaultUnit();
}

/// Another display unit: every number keeps its meaning, the absolute tolerances and precisions
/// (stored in the display unit) converted into the new one.
std::string ChangeUnit(QORVidCtl& panel, const GeneratedParameter& made, Generator& random,
                       ParameterSnapshot& expected) {
  auto* combo = dynamic_cast<QORVidCtlBaseCombo*>(Control(panel, "DisplayUnitCombo"));
  if (!combo || combo->GetLineCount() < 2) return "no unit combo";
  int line = combo->GetSelectedIndex();
  while (line == combo->GetSelectedIndex())
    line = static_cast<int>(random.Below(static_cast<std::size_t>(combo->GetLineCount())));
  const qor::UnitDefinition& from = StoredUnit(made);
  const qor::UnitDefinition& to = UnitOfLine(*MagnitudeOf(made.kind), line);
  for (SpreadSnapshot* spread : {&expected.tolerances, &expected.precisions}) {
    if (!spread->present || spread->percent) continue;
    const double min = to.FromMKS(from.ToMKS(std::bit_cast<double>(spread->min.bits)));
    const double max = to.FromMKS(from.ToMKS(std::bit_cast<double>(spread->max.bits)));
    // A unit too small to hold them is refused on OK, with their format warning.
    if (!std::isfinite(min) || !std::isfinite(max)) return NotApplicable;
    spread->min = NumberBits(min);
    spread->max = NumberBits(max);
  }
  expected.displayUnit = std::string(to.symbol);
  if (!qor::UserChoose(*combo, line).done) return "cannot choose a unit";
  return std::string();
}

/// A larger upper limit typed where the panel lets the user type one: it is written as the
/// finished text reads, in the display unit.
std::string EditMaximum(QORVidCtl& panel, const GeneratedParameter& made, ParameterSnapshot& expected) {
  auto* editor = dynamic_cast<QORVidCtlLineEditor*>(Control(panel, "PlmParamMaximalValueEditor"));
  if (!editor || !editor->GetEnableFlag() || expected.maxMode == 0) return NotApplicable;
  // The stored limit in the display unit (which 9 digits may show as no number a double holds).
  const double stored = std::bit_cast<double>(expected.max.bits);
  const double shown = MagnitudeOf(made.kind) ? StoredUnit(made).FromMKS(stored) : stored;
  double typed = 2.0 * std::fabs(shown) + 1.0;
  if (!std::isfinite(typed) || (MagnitudeOf(made.kind) && !std::isfinite(StoredUnit(made).ToMKS(typed))))
    return NotApplicable;
  char text[40];
  if (made.kind == Kind::Integer) {
    typed = std::floor(typed);
    if (typed > HighestInteger) return NotApplicable;
    std::snprintf(text, sizeof text, "%.0f", typed);
  } else {
    std::snprintf(text, sizeof text, "%.9g", typed);
  }
  if (!qor::UserType(*editor, QORUnicodeString(text)).done) return "cannot type an upper limit";
  if (!qor::UserFinish(*editor).done) return "cannot finish the upper limit";
  const QORUnicodeString unit =
      MagnitudeOf(made.kind) ? QORUnicodeString(std::string(StoredUnit(made).symbol)) : QORUnicodeString();
  double written = 0.0;
  if (!QORCkeValueServices::IsNumerical(QORCkeValueServices::AddUnitExtension(editor->GetDisplayText(), unit), written))
    return "the finished upper limit reads as no number";
  expected.max = NumberBits(written);
  return std::string();
}

/// Every authorized value deleted, then the value taken away: both are gone, nothing else.
std::string DeleteAuthorizedValuesAndValue(QORVidCtl& panel, ParameterSnapshot& expected) {
  auto* deleteAll = dynamic_cast<QORVidCtlButton*>(Control(panel, "DeleteAllAuthValueBtn"));
  auto* valueBox = dynamic_cast<QORVidCtlButton*>(Control(panel, "ValueChkBox"));
  if (!deleteAll || !valueBox) return "no list or value controls";
  if (!qor::UserClick(*deleteAll).done) return "cannot delete all authorized values";
  const qor::UserEventResult unticked = qor::UserSetCheck(*valueBox, false);
  if (!unticked.done) return "cannot take the value away: " + unticked.reason;
  expected.hasValue = false;
  expected.value = NumberBits();
  expected.valueText.clear();
  expected.authorized = ListSnapshot();
  return std::string();
}

/// A scenario that writes an edit takes a copy of the parameter of its own, so that the others find
/// the parameter as stored.
bool EditsItsCopy(Scenario scenario) {
  return scenario >= Scenario::TitleEdited;
}

std::string IdFor(const GeneratedParameter& made, Scenario scenario) {
  const std::string id = made.entry["id"].get<std::string>();
  return EditsItsCopy(scenario) ? id + "~" + std::to_string(static_cast<int>(scenario)) : id;
}

std::vector<Scenario> ScenariosOf(const GeneratedParameter& made) {
  std::vector<Scenario> scenarios{Scenario::Untouched};
  if (MagnitudeOf(made.kind)) scenarios.push_back(Scenario::UnitSwitches);
  // Adding a Boolean entry takes a literal, which the "keys" locale does not lower to.
  const bool authorizedChoice = made.hasValue && made.authorized > 0;
  if (made.kind != Kind::Boolean && (authorizedChoice || made.valueMode == 2)) scenarios.push_back(Scenario::ListUndone);
  if (made.titleEdited) scenarios.push_back(Scenario::TitleEdited);
  if (made.unitChanged) scenarios.push_back(Scenario::UnitChanged);
  if (made.maximumEdited) scenarios.push_back(Scenario::MaximumEdited);
  if (made.authorizedDeleted && authorizedChoice) scenarios.push_back(Scenario::AuthorizedValuesDeletedAndValueTakenAway);
  return scenarios;
}

const char* NameOf(Scenario scenario) {
  switch (scenario) {
  case Scenario::Untouched:
    return "untouched";
  case Scenario::UnitSwitches:
    return "after unit switches";
  case Scenario::ListUndone:
    return "after a list operation undone";
  case Scenario::TitleEdited:
    return "after a new title";
  case Scenario::UnitChanged:
    return "after another display unit";
  case Scenario::MaximumEdited:
    return "after a larger upper limit";
  case Scenario::AuthorizedValuesDeletedAndValueTakenAway:
    break;
  }
  return "after the authorized values and the value were deleted";
}

class PanelLossless : public ::testing::TestWithParam<int> {
protected:
  static void SetUpTestSuite() { LoadZundrelModule(); }
};

TEST_P(PanelLossless, OkKeepsEveryStoredFieldOfGeneratedParameters) {
  const int slice = GetParam();
  const int first = ParameterCount * slice / SliceCount;
  const int end = ParameterCount * (slice + 1) / SliceCount;
  Generator random(20240611 + static_cast<std::uint64_t>(slice));
  int failed = 0;
  int shown = 0;
  std::map<Scenario, int> applied;
  std::map<Scenario, int> confirmed;
  int refusals = 0;
  const auto report = [&](const std::string& what) {
    if (++shown <= FailuresShown) ADD_FAILURE() << what;
  };
  for (int start = first; start < end; start += BatchSize) {
    std::vector<GeneratedParameter> batch;
    std::vector<nlohmann::json> entries;
    for (int index = start; index < std::min(start + BatchSize, end); ++index) {
      GeneratedParameter made = random.Next(index);
      if (!made.beyondRange.empty()) {
        ++refusals;
        const std::string refusal = RefusalOf(made);
        if (!refusal.empty()) {
          ++failed;
          report(refusal + ": " + made.entry.dump());
        }
        continue;
      }
      for (Scenario scenario : ScenariosOf(made)) {
        if (!EditsItsCopy(scenario)) continue;
        nlohmann::json copy = made.entry;
        copy["id"] = IdFor(made, scenario);
        entries.push_back(std::move(copy));
      }
      entries.push_back(made.entry);
      batch.push_back(std::move(made));
    }
    BatchSession session(ModelText(entries));
    ASSERT_TRUE(session.Loaded());
    for (const GeneratedParameter& made : batch) {
      bool parameterFailed = false;
      for (Scenario scenario : ScenariosOf(made)) {
        const std::string path = "Part/" + IdFor(made, scenario);
        QORIPLMParameter_var parameter = session.Parameter(path);
        const ParameterSnapshot stored = Snapshot(*parameter);
        QORVidCtl* panel = session.Open(path);
        ASSERT_NE(panel, nullptr) << made.entry.dump();
        std::string failure;
        ParameterSnapshot expected = stored;
        if (scenario == Scenario::UnitSwitches) failure = SwitchUnits(*panel, random);
        if (scenario == Scenario::ListUndone) failure = UndoListOperation(*panel, made);
        if (scenario == Scenario::TitleEdited) {
          failure = EditTitle(*panel, made);
          expected.title = NewTitle(made);
        }
        if (scenario == Scenario::UnitChanged) failure = ChangeUnit(*panel, made, random, expected);
        if (scenario == Scenario::MaximumEdited) failure = EditMaximum(*panel, made, expected);
        if (scenario == Scenario::AuthorizedValuesDeletedAndValueTakenAway)
          failure = DeleteAuthorizedValuesAndValue(*panel, expected);
        if (failure == NotApplicable) {
          QORDialogEngine::EndAll();
          qor::FlushDelayedDestruction();
          qor::ClearFacts();
          continue;
        }
        ++applied[scenario];
        const std::string okFailure = session.Ok();
        const std::string changed = Differences(expected, Snapshot(*parameter));
        if (failure.empty() && okFailure.empty() && changed.empty()) {
          ++confirmed[scenario];
          continue;
        }
        parameterFailed = true;
        report(std::string(NameOf(scenario)) + ": " + made.entry.dump() + "\n" + failure + okFailure + "\n" + changed);
      }
      if (parameterFailed) ++failed;
    }
  }
  const int count = end - first;
  EXPECT_EQ(failed, 0) << "of " << count << " generated parameters";
  for (const auto& [scenario, times] : applied)
    EXPECT_EQ(confirmed[scenario], times) << NameOf(scenario);
  // Each kind of edit undone was tried on a fair share of the parameters.
  EXPECT_EQ(applied[Scenario::Untouched] + refusals, count);
  EXPECT_GE(applied[Scenario::UnitSwitches], count / 3);
  EXPECT_GE(applied[Scenario::ListUndone], count / 5);
  EXPECT_GE(applied[Scenario::TitleEdited], count / 5);
  EXPECT_GE(applied[Scenario::UnitChanged], count / 10);
  EXPECT_GE(applied[Scenario::MaximumEdited], count / 10);
  EXPECT_GE(applied[Scenario::AuthorizedValuesDeletedAndValueTakenAway], count / 20);
  if (count >= 10'000) {
    EXPECT_GT(refusals, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Slices, PanelLossless, ::testing::Range(0, SliceCount));

} // namespace
