// Writes model files and parameter states.
#include "ModelFile/ModelFileWriter.h"

#include "Product/ModelParameter.h"
#include "Product/NavigationInstance.h"
#include "Product/ParameterClasses.h"

#include <cmath>
#include <limits>

namespace qor {

namespace {

using json = nlohmann::ordered_json;

/// Whole numbers of Integer types are written as JSON integers, as people write them.
bool WrittenAsInteger(double number, ValueKind kind) {
  return kind == ValueKind::Integer && std::abs(number) < 9.0e15;
}

json ValueJson(const StoredValue& value, ValueKind kind) {
  if (const bool* flag = std::get_if<bool>(&value)) return *flag;
  if (const std::string* text = std::get_if<std::string>(&value)) return *text;
  double number = std::get<double>(value);
  if (WrittenAsInteger(number, kind)) return static_cast<std::int64_t>(number);
  return number;
}

json ValuesJson(const std::vector<StoredValue>& values, ValueKind kind) {
  json list = json::array();
  for (const StoredValue& value : values)
    list.push_back(ValueJson(value, kind));
  return list;
}

json LimitJson(const LimitState& limit) {
  return {{"value", limit.value}, {"mode", limit.mode}};
}

json SpreadJson(const SpreadState& spread) {
  return {{"min", spread.min}, {"max", spread.max}, {"percent", spread.percent}};
}

void PutText(json& entry, const char* key, std::string_view text) {
  if (!text.empty()) entry[key] = std::string(text);
}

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
  if (state.min != LimitState{}) entry["min"] = LimitJson(state.min);
  if (state.max != LimitState{}) entry["max"] = LimitJson(state.max);
  if (state.tolerances) entry["tolerances"] = SpreadJson(*state.tolerances);
  if (state.precisions) entry["precisions"] = SpreadJson(*state.precisions);
  if (state.authorized) entry["authorized"] = ValuesJson(*state.authorized, kind);
  if (state.multiple) entry["multiple"] = ValuesJson(*state.multiple, kind);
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
  entry["navigationOf"] = instance.Target() ? instance.Target()->Path() : std::string();
  PutText(entry, "title", instance.Title());
  return entry;
}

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
    if (const auto* sub = dynamic_cast<const ModelObject*>(child.get())) children.push_back(ObjectJson(*sub));
  }
  entry["children"] = children;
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
      json written = {{"default", format.defaultValue}};
      if (!format.pattern.empty()) written["pattern"] = format.pattern;
      formats[name] = written;
    }
    entry["formats"] = formats;
  }
  return entry;
}

/// Writes JSON laid out as the library's dump with an indent of 2, with the library's own
/// serializer for every text and number, so that the text is the library's byte for byte.
class PrettyWriter {
public:
  explicit PrettyWriter(std::string& out)
      : _out(out), _serializer(nlohmann::detail::output_adapter<char>(out), ' ', json::error_handler_t::replace),
        _text(json::value_t::string) {}

  void BeginObject() { Begin(false); }
  void BeginArray() { Begin(true); }
  void End() {
    const Open closed = _open.back();
    _open.pop_back();
    if (!closed.any) {
      _out += closed.array ? "[]" : "{}";
      return;
    }
    _out += '\n';
    _out.append(kIndent * _open.size(), ' ');
    _out += closed.array ? ']' : '}';
  }
  /// A key that needs no escaping (the format's own field names).
  void Key(std::string_view key) {
    NextMember();
    _out += '"';
    _out += key;
    _out += "\": ";
  }
  /// A key from the product (a format's name), escaped as the library escapes it.
  void EscapedKey(std::string_view key) {
    NextMember();
    Dump(TextJson(key));
    _out += ": ";
  }
  void Text(std::string_view text) {
    BeforeValue();
    Dump(TextJson(text));
  }
  void Number(double number) {
    BeforeValue();
    Dump(json(number));
  }
  void Integer(std::int64_t number) {
    BeforeValue();
    Dump(json(number));
  }
  void Flag(bool flag) {
    BeforeValue();
    _out += flag ? "true" : "false";
  }
  void Null() {
    BeforeValue();
    _out += "null";
  }
  void Value(const StoredValue& value, ValueKind kind) {
    if (const bool* flag = std::get_if<bool>(&value)) return Flag(*flag);
    if (const std::string* text = std::get_if<std::string>(&value)) return Text(*text);
    const double number = std::get<double>(value);
    if (WrittenAsInteger(number, kind)) return Integer(static_cast<std::int64_t>(number));
    Number(number);
  }
  void TextMember(std::string_view key, std::string_view text) {
    Key(key);
    Text(text);
  }

private:
  static constexpr std::size_t kIndent = 2;
  struct Open {
    bool array;
    bool any;
  };

  void Begin(bool array) {
    BeforeValue();
    _open.push_back({array, false});
  }
  void NextMember() {
    Open& open = _open.back();
    _out += open.any ? ",\n" : (open.array ? "[\n" : "{\n");
    open.any = true;
    _out.append(kIndent * _open.size(), ' ');
  }
  /// An element of an array starts on a line of its own; a member's value follows its key.
  void BeforeValue() {
    if (!_open.empty() && _open.back().array) NextMember();
  }
  const json& TextJson(std::string_view text) {
    _text.get_ref<std::string&>().assign(text);
    return _text;
  }
  void Dump(const json& value) { _serializer.dump(value, false, false, 0); }

  std::string& _out;
  nlohmann::detail::serializer<json> _serializer;
  json _text;
  std::vector<Open> _open;
};

void WriteLimit(PrettyWriter& out, std::string_view key, const LimitState& limit) {
  out.Key(key);
  out.BeginObject();
  out.Key("value");
  out.Number(limit.value);
  out.Key("mode");
  out.Integer(limit.mode);
  out.End();
}

void WriteSpread(PrettyWriter& out, std::string_view key, const SpreadState& spread) {
  out.Key(key);
  out.BeginObject();
  out.Key("min");
  out.Number(spread.min);
  out.Key("max");
  out.Number(spread.max);
  out.Key("percent");
  out.Flag(spread.percent);
  out.End();
}

void WriteValues(PrettyWriter& out, std::string_view key, const std::vector<StoredValue>& values, ValueKind kind) {
  out.Key(key);
  out.BeginArray();
  for (const StoredValue& value : values)
    out.Value(value, kind);
  out.End();
}

void WriteOptionalText(PrettyWriter& out, std::string_view key, std::string_view text) {
  if (!text.empty()) out.TextMember(key, text);
}

void WriteEntry(PrettyWriter& out, const ProductNode& node);

void WriteParameter(PrettyWriter& out, const ModelParameter& parameter) {
  const ParameterState& state = parameter.State();
  const ValueKind kind = parameter.TypeInfo().Kind();
  out.BeginObject();
  out.TextMember("id", parameter.Id());
  if (parameter.ClassNameOfEntry() != kPlmParameterClass) out.TextMember("class", parameter.ClassNameOfEntry());
  out.TextMember("type", parameter.TypeInfo().Name());
  WriteOptionalText(out, "title", state.title);
  WriteOptionalText(out, "role", state.role);
  WriteOptionalText(out, "description", state.description);
  if (state.valueMode != 1) {
    out.Key("valueMode");
    out.Integer(state.valueMode);
  }
  if (state.value) {
    out.Key("value");
    out.Value(*state.value, kind);
  }
  WriteOptionalText(out, "displayUnit", state.displayUnit);
  if (state.min != LimitState{}) WriteLimit(out, "min", state.min);
  if (state.max != LimitState{}) WriteLimit(out, "max", state.max);
  if (state.tolerances) WriteSpread(out, "tolerances", *state.tolerances);
  if (state.precisions) WriteSpread(out, "precisions", *state.precisions);
  if (state.authorized) WriteValues(out, "authorized", *state.authorized, kind);
  if (state.multiple) WriteValues(out, "multiple", *state.multiple, kind);
  if (parameter.HoldsParameters()) {
    out.Key("parameters");
    out.BeginArray();
    for (const ProductNode_var& child : parameter.ChildParameters())
      WriteEntry(out, *child);
    out.End();
  }
  out.End();
}

void WriteNavigation(PrettyWriter& out, const NavigationInstance& instance) {
  out.BeginObject();
  out.TextMember("id", instance.Id());
  if (instance.ClassNameOfEntry() != kUsageClass) out.TextMember("class", instance.ClassNameOfEntry());
  out.TextMember("navigationOf", instance.Target() ? instance.Target()->Path() : std::string());
  WriteOptionalText(out, "title", instance.Title());
  out.End();
}

void WriteEntry(PrettyWriter& out, const ProductNode& node) {
  if (const auto* parameter = dynamic_cast<const ModelParameter*>(&node)) return WriteParameter(out, *parameter);
  if (const auto* instance = dynamic_cast<const NavigationInstance*>(&node)) return WriteNavigation(out, *instance);
  // Any other node is no entry: the document tree writes it as null.
  out.Null();
}

void WriteObject(PrettyWriter& out, const ModelObject& object) {
  out.BeginObject();
  out.TextMember("id", object.Id());
  out.TextMember("title", object.Title());
  out.Key("parameters");
  out.BeginArray();
  for (const ProductNode_var& child : object.ChildParameters())
    WriteEntry(out, *child);
  out.End();
  out.Key("children");
  out.BeginArray();
  for (const ProductNode_var& child : object.ChildObjects()) {
    if (const auto* sub = dynamic_cast<const ModelObject*>(child.get())) WriteObject(out, *sub);
  }
  out.End();
  if (const auto* root = dynamic_cast<const ProductRoot*>(&object)) {
    out.Key("publications");
    out.BeginArray();
    for (const QORHandle<ParameterPort>& port : root->Ports()) {
      out.BeginObject();
      out.TextMember("name", port->Id());
      out.TextMember("target", port->Target() ? port->Target()->Path() : std::string());
      out.End();
    }
    out.End();
  }
  out.End();
}

void WriteSettings(PrettyWriter& out, const ModelSettings& settings) {
  out.BeginObject();
  out.Key("displayBO");
  out.Flag(settings.displayBO);
  out.Key("parameterReorder");
  out.Flag(settings.parameterReorder);
  if (!settings.decimals.empty()) {
    out.Key("decimals");
    out.BeginObject();
    for (const auto& [name, count] : settings.decimals) {
      out.EscapedKey(name);
      out.Integer(count);
    }
    out.End();
  }
  if (!settings.formats.empty()) {
    out.Key("formats");
    out.BeginObject();
    for (const auto& [name, format] : settings.formats) {
      out.EscapedKey(name);
      out.BeginObject();
      out.TextMember("default", format.defaultValue);
      if (!format.pattern.empty()) out.TextMember("pattern", format.pattern);
      out.End();
    }
    out.End();
  }
  out.End();
}

} // namespace

std::string ModelText(const ProductData& data) {
  std::string text;
  PrettyWriter out(text);
  out.BeginObject();
  out.TextMember("format", "zundrel-model");
  out.Key("version");
  out.Integer(1);
  out.Key("settings");
  WriteSettings(out, data.settings);
  if (data.root) {
    out.Key("root");
    WriteObject(out, *data.root);
  }
  out.End();
  text += '\n';
  return text;
}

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
  if (data.root) document["root"] = ObjectJson(*data.root);
  return document;
}

std::string DocumentText(const json& document) {
  return document.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

} // namespace qor
