// Writes model files and parameter states.
#include "Product/ModelFileWriter.h"

#include "Product/ModelParameter.h"
#include "Product/NavigationInstance.h"
#include "Product/ParameterClasses.h"

#include <cmath>
#include <limits>

namespace qor {

namespace {

using json = nlohmann::ordered_json;

// Turns one stored value into JSON by what the variant holds: a flag, a text or, failing both, a
// number. `kind` matters just for numbers, and std::get throws if the value holds none of the
// three.
json ValueJson(const StoredValue& value, ValueKind kind) {
  if (const bool* flag = std::get_if<bool>(&value)) return *flag;
  if (const std::string* text = std::get_if<std::string>(&value)) return *text;
  double number = std::get<double>(value);
  // Whole numbers of Integer types are written as JSON integers, as people write them.
  bool fitsInteger = std::abs(number) < 9.0e15;
  // The bound lies just under 2^53 (about 9.007e15), where doubles still hold every whole number
  // and the cast cannot overflow. With an Integer kind, 12.0 is written as 12, while 1e16 fails
  // the test and stays a double. NaN fails it too, so it never reaches the cast.
  if (kind == ValueKind::Integer && fitsInteger) return static_cast<std::int64_t>(number);
  return number;
}

json ValuesJson(const std::vector<StoredValue>& values, ValueKind kind) {
  json list = json::array();
  for (const StoredValue& value : values)
    list.push_back(ValueJson(value, kind));
  return list;
}

// Both pairs start with a string, so the nested braces build a JSON object, not an array of
// arrays.
json LimitJson(const LimitState& limit) {
  return {{"value", limit.value}, {"mode", limit.mode}};
}

json SpreadJson(const SpreadState& spread) {
  return {{"min", spread.min}, {"max", spread.max}, {"percent", spread.percent}};
}

// Leaves the key out for an empty text, so an absent key and an empty text are the same thing in
// the file.
void PutText(json& entry, const char* key, const std::string& text) {
  if (!text.empty()) entry[key] = text;
}

// Writes the fields that differ from their defaults, so a plain parameter has little more than its
// id and type. The JSON type keeps insertion order, which makes the order of these statements the
// order of keys in the file.
json ParameterJson(const ModelParameter& parameter) {
  const ParameterState& state = parameter.State();
  ValueKind kind = parameter.TypeInfo().Kind();
  json entry = json::object();
  entry["id"] = parameter.Id();
  if (parameter.ClassNameOfEntry() != kPlmParameterClass) entry["class"] = parameter.ClassNameOfEntry();
  entry["type"] = parameter.TypeInfo().Name();
  PutText(entry, "title", state.title);
  PutText(entry, "role", state.role);
  PutText(entry, "description", state.description);
  if (state.valueMode != 1) entry["valueMode"] = state.valueMode;
  if (state.value) entry["value"] = ValueJson(*state.value, kind);
  PutText(entry, "displayUnit", state.displayUnit);
  // A limit equal to a default-made LimitState is left out; a changed value or mode brings the
  // whole pair in.
  if (state.min != LimitState{}) entry["min"] = LimitJson(state.min);
  if (state.max != LimitState{}) entry["max"] = LimitJson(state.max);
  if (state.tolerances) entry["tolerances"] = SpreadJson(*state.tolerances);
  if (state.precisions) entry["precisions"] = SpreadJson(*state.precisions);
  if (state.authorized) entry["authorized"] = ValuesJson(*state.authorized, kind);
  if (state.multiple) entry["multiple"] = ValuesJson(*state.multiple, kind);
  // An aggregation writes "parameters" even when it has none. The children go back through
  // WriteParameterEntry, so nested aggregations recurse to their full depth.
  if (parameter.HoldsParameters()) {
    json children = json::array();
    for (const ProductNode_var& child : parameter.ChildParameters())
      children.push_back(WriteParameterEntry(*child));
    entry["parameters"] = children;
  }
  return entry;
}

json NavigationJson(const NavigationInstance& instance) {
  json entry = json::object();
  entry["id"] = instance.Id();
  if (instance.ClassNameOfEntry() != kUsageClass) entry["class"] = instance.ClassNameOfEntry();
  // The target is written as a path, not as a copy of its contents. An instance without a target
  // gets an empty string, so the key is there either way.
  entry["navigationOf"] = instance.Target() ? instance.Target()->Path() : std::string();
  PutText(entry, "title", instance.Title());
  return entry;
}

// Writes an object and, by recursion, the objects below it. Unlike the optional fields of a
// parameter, its lists are written even when empty: starting from json::array() gives [] and not
// null.
json ObjectJson(const ModelObject& object) {
  json entry = json::object();
  entry["id"] = object.Id();
  entry["title"] = object.Title();
  json parameters = json::array();
  for (const ProductNode_var& child : object.ChildParameters())
    parameters.push_back(WriteParameterEntry(*child));
  entry["parameters"] = parameters;
  json children = json::array();
  for (const ProductNode_var& child : object.ChildObjects()) {
    // A child object that is not a ModelObject is passed over and leaves no entry.
    if (const auto* sub = dynamic_cast<const ModelObject*>(child.get())) children.push_back(ObjectJson(*sub));
  }
  entry["children"] = children;
  // Publications belong to the root alone, so the sub-objects reached by recursion have no such
  // key.
  if (const auto* root = dynamic_cast<const ProductRoot*>(&object)) {
    json publications = json::array();
    for (const QORHandle<ParameterPort>& port : root->Ports()) {
      std::string target = port->Target() ? port->Target()->Path() : std::string();
      publications.push_back({{"name", port->Id()}, {"target", target}});
    }
    entry["publications"] = publications;
  }
  return entry;
}

json SettingsJson(const ModelSettings& settings) {
  json entry = json::object();
  entry["displayBO"] = settings.displayBO;
  entry["parameterReorder"] = settings.parameterReorder;
  if (!settings.decimals.empty()) entry["decimals"] = settings.decimals;
  if (!settings.formats.empty()) {
    json formats = json::object();
    for (const auto& [name, format] : settings.formats) {
      // The single nested pair makes an object with one key, "default"; the pattern joins it when
      // there is one.
      json written = {{"default", format.defaultValue}};
      if (!format.pattern.empty()) written["pattern"] = format.pattern;
      formats[name] = written;
    }
    entry["formats"] = formats;
  }
  return entry;
}

} // namespace

// Picks the writer by the node's actual type. A node that is neither a parameter nor a navigation
// instance gives JSON null, which the caller receives in place of an object.
json WriteParameterEntry(const ProductNode& node) {
  if (const auto* parameter = dynamic_cast<const ModelParameter*>(&node)) return ParameterJson(*parameter);
  if (const auto* instance = dynamic_cast<const NavigationInstance*>(&node)) return NavigationJson(*instance);
  return nullptr;
}

json WriteModel(const ProductData& data) {
  json document = json::object();
  document["format"] = "zundrel-model";
  document["version"] = 1;
  document["settings"] = SettingsJson(data.settings);
  // Without a root the key is missing altogether, not null.
  if (data.root) document["root"] = ObjectJson(*data.root);
  return document;
}

std::string DocumentText(const json& document) {
  // Indents by two spaces and keeps non-ASCII characters as UTF-8. With the replace handler, bytes
  // that are not valid UTF-8 become the replacement character; the default handler would throw and
  // no text would come out.
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

} // namespace qor
