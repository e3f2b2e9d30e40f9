// Reads and checks a model file.
#include "Product/ModelFileReader.h"

#include "ObjectModel/Utf8.h"
#include "Parameters/QORParameterServices.h"
#include "Platform/WorkProgress.h"
#include "Product/ModelParameter.h"
#include "Product/NavigationInstance.h"
#include "Product/ParameterClasses.h"
#include "Product/ParameterDictionary.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstddef>
#include <iterator>
#include <set>
#include <stdexcept>

namespace qor {

namespace {

using nlohmann::json;

/// A load stopped on request: nothing is kept.
struct LoadCancelled {};

/// The shares of a load's progress after reading the file: parsing the text, then building the
/// product from the document.
constexpr double kParseShare = 0.4;

/// Tells a load's progress how far it went and whether to go on; a load without one is never
/// asked.
class LoadSteps {
public:
  LoadSteps(WorkProgress* progress, double start, double end) : _progress(progress), _start(start), _end(end) {}
  /// `done` of `total`; false when the load should stop.
  bool Advance(double done, double total) const {
    if (!_progress) return true;
    return _progress->Advance(_start + (_end - _start) * (total > 0 ? std::min(done / total, 1.0) : 1.0));
  }
  bool IsFollowed() const { return _progress != nullptr; }
  bool IsCancelled() const { return _progress && _progress->IsCancelled(); }

private:
  WorkProgress* _progress;
  double _start;
  double _end;
};

/// Walks the text for the parser and tells the load's progress how far it got at every mebibyte;
/// a cancelled load makes the text end there (the parse then fails, and the load says why).
class ProgressIterator {
public:
  using iterator_category = std::forward_iterator_tag;
  using value_type = char;
  using difference_type = std::ptrdiff_t;
  using pointer = const char*;
  using reference = const char&;

  ProgressIterator(const char* at, const std::string& text, const LoadSteps* steps)
      : _at(at), _text(&text), _steps(steps) {}

  reference operator*() const { return *_at; }
  ProgressIterator& operator++() {
    ++_at;
    constexpr std::size_t kStep = std::size_t{1} << 20;
    const auto offset = static_cast<std::size_t>(_at - _text->data());
    if (offset % kStep == 0 && !_steps->Advance(static_cast<double>(offset), static_cast<double>(_text->size())))
      _at = _text->data() + _text->size();
    return *this;
  }
  ProgressIterator operator++(int) {
    ProgressIterator before = *this;
    ++*this;
    return before;
  }
  bool operator==(const ProgressIterator& other) const { return _at == other._at; }
  bool operator!=(const ProgressIterator& other) const { return _at != other._at; }

private:
  const char* _at;
  const std::string* _text;
  const LoadSteps* _steps;
};

/// A refusal of the file: the JSON pointer of the faulty part and what is wrong with it.
struct ModelFileError {
  std::string pointer;
  std::string what;
};

std::string EscapePointerToken(const std::string& token) {
  std::string escaped;
  for (char c : token) {
    if (c == '~') {
      escaped += "~0";
    } else if (c == '/') {
      escaped += "~1";
    } else {
      escaped += c;
    }
  }
  return escaped;
}

std::string Child(const std::string& pointer, const std::string& key) {
  return pointer + "/" + EscapePointerToken(key);
}
std::string Child(const std::string& pointer, std::size_t index) {
  return pointer + "/" + std::to_string(index);
}

/// At most `limit` bytes of `text`, cut at a character boundary and marked when cut, so that a
/// message stays readable whatever size the file's texts are.
std::string Abridged(const std::string& text, std::size_t limit) {
  if (text.size() <= limit) return text;
  std::size_t cut = 0;
  while (cut + utf8::CharacterSize(text, cut) <= limit)
    cut += utf8::CharacterSize(text, cut);
  return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
}

std::string Quoted(const std::string& text) {
  constexpr std::size_t kShownBytes = 80;
  if (text.size() <= kShownBytes) return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
  const std::string head = Abridged(text, kShownBytes);
  const std::size_t mark = head.rfind("... (");
  return json(head.substr(0, mark)).dump(-1, ' ', false, json::error_handler_t::replace) + head.substr(mark);
}

std::string JoinNames(const std::vector<std::string>& names) {
  std::string joined;
  for (const std::string& name : names)
    joined += (joined.empty() ? "" : ", ") + name;
  return joined;
}

[[noreturn]] void Fail(const std::string& pointer, const std::string& what) {
  throw ModelFileError{pointer, what};
}

/// Typed access to the fields of one JSON object, each failure naming the field's JSON path.
class Fields {
public:
  Fields(const json& value, std::string pointer) : _value(value), _pointer(std::move(pointer)) {
    if (!_value.is_object()) Fail(_pointer, "must be an object");
  }

  const std::string& Pointer() const { return _pointer; }
  std::string PointerOf(const std::string& key) const { return Child(_pointer, key); }
  bool Has(const std::string& key) const { return _value.contains(key); }
  const json& At(const std::string& key) const { return _value.at(key); }

  std::string RequiredString(const std::string& key) const {
    if (!Has(key)) Fail(_pointer, "missing required field " + Quoted(key));
    return String(key, "");
  }
  std::string String(const std::string& key, const std::string& fallback) const {
    if (!Has(key)) return fallback;
    if (!At(key).is_string()) Fail(PointerOf(key), "must be a string");
    return At(key).get<std::string>();
  }
  bool Flag(const std::string& key, bool fallback) const {
    if (!Has(key)) return fallback;
    if (!At(key).is_boolean()) Fail(PointerOf(key), "must be true or false");
    return At(key).get<bool>();
  }
  double Number(const std::string& key, double fallback) const {
    if (!Has(key)) return fallback;
    if (!At(key).is_number()) Fail(PointerOf(key), "must be a number");
    return At(key).get<double>();
  }
  double RequiredNumber(const std::string& key) const {
    if (!Has(key)) Fail(_pointer, "missing required field " + Quoted(key));
    return Number(key, 0.0);
  }
  int Integer(const std::string& key, int fallback, int lowest, int highest) const {
    if (!Has(key)) return fallback;
    const json& field = At(key);
    bool whole = field.is_number_integer() ||
                 (field.is_number_float() && std::trunc(field.get<double>()) == field.get<double>());
    if (!whole) Fail(PointerOf(key), "must be a whole number");
    double number = field.get<double>();
    if (number < lowest || number > highest) {
      Fail(PointerOf(key), "must be from " + std::to_string(lowest) + " to " + std::to_string(highest));
    }
    return static_cast<int>(number);
  }
  const json* Array(const std::string& key) const {
    if (!Has(key)) return nullptr;
    if (!At(key).is_array()) Fail(PointerOf(key), "must be an array");
    return &At(key);
  }

private:
  const json& _value;
  std::string _pointer;
};

/// How deep objects and aggregations may nest. Reading, saving and releasing a product walk its
/// tree recursively, so a hostile file must not be able to exhaust the stack.
constexpr int kMaxNesting = 100;

class ModelReader {
public:
  explicit ModelReader(const LoadSteps& steps) : _steps(steps) {}
  std::unique_ptr<ProductData> Read(const json& document);

private:
  /// Counts one level of nesting for as long as it lives; too deep a level refuses the file.
  class NestingLevel {
  public:
    NestingLevel(int& depth, const std::string& pointer) : _depth(depth) {
      if (_depth >= kMaxNesting) {
        Fail(pointer, "nested deeper than " + std::to_string(kMaxNesting) + " objects and aggregations");
      }
      ++_depth;
    }
    ~NestingLevel() { --_depth; }
    NestingLevel(const NestingLevel&) = delete;
    NestingLevel& operator=(const NestingLevel&) = delete;

  private:
    int& _depth;
  };

  struct PendingNavigation {
    NavigationInstance* instance;
    std::string path;
    std::string pointer;
  };
  struct PendingPublication {
    std::string name;
    std::string target;
    std::string pointer;
  };

  void ReadSettings(const Fields& settings);
  QORHandle<ModelObject> ReadObject(const json& value, const std::string& pointer, bool isRoot);
  void ReadParameterEntries(const json* entries, const std::string& pointer, ProductNode& owner,
                            std::set<std::string>& siblingIds);
  ProductNode_var ReadParameterEntry(const json& value, const std::string& pointer);
  ProductNode_var ReadNavigation(const Fields& entry, const std::string& id);
  QORHandle<ModelParameter> ReadParameter(const Fields& entry, const std::string& id);
  QORHandle<QORICkeType> ReadType(const Fields& entry);
  StoredValue ReadValue(const json& value, const std::string& pointer, const TypeNode& type);
  std::optional<std::vector<StoredValue>> ReadValues(const Fields& entry, const std::string& key, const TypeNode& type);
  LimitState ReadLimit(const Fields& entry, const std::string& key);
  std::optional<SpreadState> ReadSpread(const Fields& entry, const std::string& key);
  std::string ReadId(const Fields& fields, std::set<std::string>& siblingIds);
  void ResolveNavigations();
  void ResolvePublications();

  /// Counts one entry read; every few thousand, tells the progress and stops when asked.
  void CountEntry();
  static std::size_t CountEntries(const json& object);

  const LoadSteps& _steps;
  std::size_t _entriesRead = 0;
  std::size_t _entriesInFile = 0;
  std::unique_ptr<ProductData> _data;
  std::vector<PendingNavigation> _navigations;
  std::vector<PendingPublication> _publications;
  int _depth = 0;
};

std::unique_ptr<ProductData> ModelReader::Read(const json& document) {
  Fields top(document, "");
  if (top.RequiredString("format") != "zundrel-model") Fail("/format", "must be \"zundrel-model\"");
  if (!top.Has("version")) Fail("", "missing required field \"version\"");
  if (top.Integer("version", 0, 0, 1000000) != 1) Fail("/version", "unsupported version (this platform reads 1)");
  _data = std::make_unique<ProductData>();
  if (top.Has("settings")) ReadSettings(Fields(top.At("settings"), "/settings"));
  if (!top.Has("root")) Fail("", "missing required field \"root\"");
  if (_steps.IsFollowed()) _entriesInFile = CountEntries(top.At("root"));
  // The root is kept by the product's contents as soon as it exists, so that paths resolve.
  ReadObject(top.At("root"), "/root", true);
  ResolveNavigations();
  ResolvePublications();
  return std::move(_data);
}

std::size_t ModelReader::CountEntries(const json& object) {
  if (!object.is_object()) return 0;
  std::size_t count = 0;
  if (auto parameters = object.find("parameters"); parameters != object.end() && parameters->is_array())
    count += parameters->size();
  if (auto children = object.find("children"); children != object.end() && children->is_array()) {
    for (const json& child : *children)
      count += CountEntries(child);
  }
  return count;
}

void ModelReader::CountEntry() {
  constexpr std::size_t kStep = 4096;
  if (++_entriesRead % kStep != 0) return;
  if (!_steps.Advance(static_cast<double>(_entriesRead), static_cast<double>(_entriesInFile))) throw LoadCancelled{};
}

void ModelReader::ReadSettings(const Fields& settings) {
  ModelSettings& model = _data->settings;
  model.displayBO = settings.Flag("displayBO", false);
  model.parameterReorder = settings.Flag("parameterReorder", false);
  if (settings.Has("decimals")) {
    Fields decimals(settings.At("decimals"), settings.PointerOf("decimals"));
    for (const auto& [name, count] : settings.At("decimals").items()) {
      if (!FindMagnitudeDefinition(name)) {
        Fail(decimals.PointerOf(name), "unknown magnitude " + Quoted(name) + " (known: Length, Angle, Mass, Time)");
      }
      model.decimals[name] = decimals.Integer(name, 3, 0, 17);
    }
  }
  if (settings.Has("formats")) {
    Fields formats(settings.At("formats"), settings.PointerOf("formats"));
    for (const auto& [name, value] : settings.At("formats").items()) {
      Fields format(value, formats.PointerOf(name));
      if (name.empty()) Fail(format.Pointer(), "a format needs a name");
      StringFormat parsed{format.String("default", ""), format.String("pattern", "")};
      std::string error;
      auto compiled = CompiledFormat::Make(name, parsed.defaultValue, parsed.pattern, error);
      if (!compiled) Fail(format.PointerOf("pattern"), error);
      model.formats[name] = parsed;
      _data->AddFormattedType(name, ParameterDictionary::Instance().MakeFormattedType(std::move(compiled)));
    }
  }
}

std::string ModelReader::ReadId(const Fields& fields, std::set<std::string>& siblingIds) {
  std::string id = fields.RequiredString("id");
  if (id.empty()) Fail(fields.PointerOf("id"), "must not be empty");
  if (id.find('/') != std::string::npos) Fail(fields.PointerOf("id"), "must not hold '/'");
  if (!siblingIds.insert(id).second) Fail(fields.PointerOf("id"), "duplicate id " + Quoted(id) + " among siblings");
  return id;
}

QORHandle<ModelObject> ModelReader::ReadObject(const json& value, const std::string& pointer, bool isRoot) {
  NestingLevel level(_depth, pointer);
  Fields fields(value, pointer);
  std::set<std::string> ownId;
  std::string id = ReadId(fields, ownId);
  std::string title = fields.String("title", "");
  QORHandle<ModelObject> object = isRoot ? QORHandle<ModelObject>::Adopt(new ProductRoot(id, title))
                                         : QORHandle<ModelObject>::Adopt(new ModelObject(id, title));
  if (isRoot) _data->root = QORHandle<ProductRoot>(static_cast<ProductRoot*>(object.get()));

  std::set<std::string> siblingIds;
  ReadParameterEntries(fields.Array("parameters"), fields.PointerOf("parameters"), *object, siblingIds);
  if (const json* children = fields.Array("children")) {
    for (std::size_t i = 0; i < children->size(); ++i) {
      std::string childPointer = Child(fields.PointerOf("children"), i);
      Fields child((*children)[i], childPointer);
      ReadId(child, siblingIds);
      QORHandle<ModelObject> sub = ReadObject((*children)[i], childPointer, false);
      object->AddChildObject(ProductNode_var(sub.get()));
    }
  }
  if (const json* publications = fields.Array("publications")) {
    if (!isRoot) Fail(fields.PointerOf("publications"), "publications belong to the root object only");
    for (std::size_t i = 0; i < publications->size(); ++i) {
      Fields publication((*publications)[i], Child(fields.PointerOf("publications"), i));
      std::string name = publication.RequiredString("name");
      if (name.empty()) Fail(publication.PointerOf("name"), "must not be empty");
      _publications.push_back({name, publication.RequiredString("target"), publication.Pointer()});
    }
  }
  return object;
}

void ModelReader::ReadParameterEntries(const json* entries, const std::string& pointer, ProductNode& owner,
                                       std::set<std::string>& siblingIds) {
  if (!entries) return;
  for (std::size_t i = 0; i < entries->size(); ++i) {
    std::string entryPointer = Child(pointer, i);
    ReadId(Fields((*entries)[i], entryPointer), siblingIds);
    owner.AddChildParameter(ReadParameterEntry((*entries)[i], entryPointer));
    CountEntry();
  }
}

ProductNode_var ModelReader::ReadParameterEntry(const json& value, const std::string& pointer) {
  Fields entry(value, pointer);
  std::string id = entry.RequiredString("id");
  if (entry.Has("navigationOf")) return ReadNavigation(entry, id);
  QORHandle<ModelParameter> parameter = ReadParameter(entry, id);
  return ProductNode_var(parameter.get());
}

ProductNode_var ModelReader::ReadNavigation(const Fields& entry, const std::string& id) {
  std::string className = entry.String("class", kUsageClass);
  if (!IsNavigationClass(className)) {
    Fail(entry.PointerOf("class"), "unknown class " + Quoted(className) + " for a navigation instance");
  }
  std::string path = entry.String("navigationOf", "");
  auto instance =
      QORHandle<NavigationInstance>::Adopt(new NavigationInstance(id, className, entry.String("title", "")));
  _navigations.push_back({instance.get(), path, entry.PointerOf("navigationOf")});
  return ProductNode_var(instance.get());
}

QORHandle<QORICkeType> ModelReader::ReadType(const Fields& entry) {
  std::string name = entry.RequiredString("type");
  if (QORICkeType* type = ParameterDictionary::Instance().FindParameterType(name)) return QORHandle<QORICkeType>(type);
  constexpr std::string_view suffix = kFormattedStringTypeName;
  if (name.size() > suffix.size() && name.ends_with(suffix)) {
    if (QORICkeType* type = _data->FormattedTypeOf(name.substr(0, name.size() - suffix.size()))) {
      return QORHandle<QORICkeType>(type);
    }
    Fail(entry.PointerOf("type"), "unknown type " + Quoted(name) + ": its format is not among settings.formats");
  }
  Fail(entry.PointerOf("type"), "unknown type " + Quoted(name) +
                                    " (known: " + JoinNames(ParameterDictionary::Instance().ParameterTypeNames()) +
                                    ", or <Format>FormattedStringParameter)");
}

StoredValue ModelReader::ReadValue(const json& value, const std::string& pointer, const TypeNode& type) {
  switch (type.Kind()) {
  case ValueKind::Boolean:
    if (!value.is_boolean()) Fail(pointer, "must be true or false for " + type.Name());
    return value.get<bool>();
  case ValueKind::String:
    if (!value.is_string()) Fail(pointer, "must be a string for " + type.Name());
    return value.get<std::string>();
  case ValueKind::Integer:
    if (!value.is_number() || std::trunc(value.get<double>()) != value.get<double>()) {
      Fail(pointer, "must be a whole number for " + type.Name());
    }
    return value.get<double>();
  case ValueKind::Real:
  case ValueKind::Magnitude:
    if (!value.is_number()) Fail(pointer, "must be a number (in MKS units) for " + type.Name());
    return value.get<double>();
  case ValueKind::None:
    break;
  }
  Fail(pointer, type.Name() + " holds no values");
}

std::optional<std::vector<StoredValue>> ModelReader::ReadValues(const Fields& entry, const std::string& key,
                                                                const TypeNode& type) {
  const json* values = entry.Array(key);
  if (!values || values->empty()) return std::nullopt;
  std::vector<StoredValue> read;
  for (std::size_t i = 0; i < values->size(); ++i) {
    read.push_back(ReadValue((*values)[i], Child(entry.PointerOf(key), i), type));
  }
  return read;
}

LimitState ModelReader::ReadLimit(const Fields& entry, const std::string& key) {
  if (!entry.Has(key)) return {};
  Fields limit(entry.At(key), entry.PointerOf(key));
  if (!limit.Has("mode")) Fail(limit.Pointer(), "missing required field \"mode\"");
  return {limit.Number("value", 0.0), limit.Integer("mode", 0, 0, 3)};
}

std::optional<SpreadState> ModelReader::ReadSpread(const Fields& entry, const std::string& key) {
  if (!entry.Has(key)) return std::nullopt;
  Fields spread(entry.At(key), entry.PointerOf(key));
  return SpreadState{spread.RequiredNumber("min"), spread.RequiredNumber("max"), spread.Flag("percent", false)};
}

QORHandle<ModelParameter> ModelReader::ReadParameter(const Fields& entry, const std::string& id) {
  std::string className = entry.String("class", kPlmParameterClass);
  if (!IsParameterClass(className)) {
    Fail(entry.PointerOf("class"), "unknown class " + Quoted(className) + " (known: " + kPlmParameterClass + ", " +
                                       kUsageClass + ", " + kAggregationClass + ", " + kComputedClass + ")");
  }
  QORHandle<QORICkeType> type = ReadType(entry);
  const TypeNode& typeNode = *TypeNode::Of(type.get());

  ParameterState state;
  state.title = entry.String("title", "");
  state.role = entry.String("role", "");
  state.description = entry.String("description", "");
  state.valueMode = entry.Integer("valueMode", 1, 0, 2);
  if (entry.Has("value")) state.value = ReadValue(entry.At("value"), entry.PointerOf("value"), typeNode);
  state.displayUnit = entry.String("displayUnit", "");
  if (!state.displayUnit.empty()) {
    const MagnitudeDefinition* magnitude = typeNode.Magnitude();
    if (!magnitude) Fail(entry.PointerOf("displayUnit"), typeNode.Name() + " has no units");
    if (!magnitude->FindUnit(state.displayUnit)) {
      Fail(entry.PointerOf("displayUnit"),
           "unknown unit " + Quoted(state.displayUnit) + " for " + std::string(magnitude->name));
    }
  }
  state.min = ReadLimit(entry, "min");
  state.max = ReadLimit(entry, "max");
  if (!QORPLMParameterPrivateServices::IsRangeConsistent(state.min.value, state.min.mode, state.max.value,
                                                         state.max.mode)) {
    Fail(entry.Pointer(), "the limits min and max contradict each other");
  }
  state.tolerances = ReadSpread(entry, "tolerances");
  state.precisions = ReadSpread(entry, "precisions");
  state.authorized = ReadValues(entry, "authorized", typeNode);
  state.multiple = ReadValues(entry, "multiple", typeNode);

  auto parameter = QORHandle<ModelParameter>::Adopt(new ModelParameter(id, className, type, std::move(state)));
  if (entry.Has("parameters")) {
    if (className != kAggregationClass) {
      Fail(entry.PointerOf("parameters"), std::string("only a ") + kAggregationClass + " holds parameters");
    }
    NestingLevel level(_depth, entry.PointerOf("parameters"));
    std::set<std::string> siblingIds;
    ReadParameterEntries(entry.Array("parameters"), entry.PointerOf("parameters"), *parameter, siblingIds);
  }
  return parameter;
}

void ModelReader::ResolveNavigations() {
  for (const PendingNavigation& pending : _navigations) {
    ProductNode* target = _data->Find(pending.path);
    if (!target) Fail(pending.pointer, "the path " + Quoted(pending.path) + " names nothing");
    if (!dynamic_cast<ModelParameter*>(target) && !dynamic_cast<NavigationInstance*>(target)) {
      Fail(pending.pointer, "the path " + Quoted(pending.path) + " names an object, not a parameter");
    }
    pending.instance->SetTarget(target);
  }
  // Each chain is walked once: a walk stops at an instance already known to end at a parameter, so
  // that long chains load in linear time.
  std::set<const ProductNode*> endsAtParameter;
  for (const PendingNavigation& pending : _navigations) {
    std::set<const ProductNode*> walked;
    const ProductNode* node = pending.instance;
    while (const auto* instance = dynamic_cast<const NavigationInstance*>(node)) {
      if (endsAtParameter.count(instance)) break;
      if (!walked.insert(instance).second) {
        Fail(pending.pointer, "navigation cycle: " + Abridged(pending.instance->Path(), 200) + " leads back to itself");
      }
      node = instance->Target();
    }
    endsAtParameter.insert(walked.begin(), walked.end());
  }
}

void ModelReader::ResolvePublications() {
  for (const PendingPublication& pending : _publications) {
    if (_data->root->FindPort(pending.name)) {
      Fail(pending.pointer + "/name", "duplicate publication name " + Quoted(pending.name));
    }
    ProductNode* target = _data->Find(pending.target);
    if (!target) Fail(pending.pointer + "/target", "the path " + Quoted(pending.target) + " names nothing");
    auto* parameter = dynamic_cast<ModelParameter*>(target);
    if (!parameter) Fail(pending.pointer + "/target", "the path " + Quoted(pending.target) + " names no parameter");
    _data->root->AddPort(pending.name, parameter);
  }
}

/// Line and column (from 1) of the byte offset `position` of `text`.
std::string LineAndColumn(const std::string& text, std::size_t position) {
  std::size_t line = 1;
  std::size_t column = 1;
  for (std::size_t i = 0; i < position && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return std::to_string(line) + ":" + std::to_string(column);
}

/// `text` with each byte that starts no well-formed UTF-8 character written as \xNN, so that a
/// message quoting a file's bad bytes is itself valid text.
std::string WellFormed(const std::string& text) {
  static const char* const kHex = "0123456789ABCDEF";
  std::string written;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t size = utf8::CharacterSize(text, i);
    const auto byte = static_cast<unsigned char>(text[i]);
    if (size == 1 && byte >= 0x80) {
      written += std::string("\\x") + kHex[byte >> 4] + kHex[byte & 0xF];
    } else {
      written.append(text, i, size);
    }
    i += size;
  }
  return written;
}

/// Builds the document as the library's own parser does, but keeps the place and the reason of a
/// refusal instead of throwing: a number too large for a double is refused with its line like a
/// syntax error, where the plain parser would raise an exception of another kind.
class DocumentBuilder : public nlohmann::detail::json_sax_dom_parser<json> {
public:
  explicit DocumentBuilder(json& document) : json_sax_dom_parser(document, false) {}

  template <class Exception> bool parse_error(std::size_t position, const std::string&, const Exception& failure) {
    // The position the parser reports is the one after the fault (1 past it at the end of the text).
    _position = position > 0 ? position - 1 : 0;
    _reason = failure.what();
    return false;
  }

  std::size_t Position() const { return _position; }
  /// The library's message without its "[json.exception...]" and "parse error at ..." prefixes,
  /// cut to a readable length and with the file's bad bytes escaped.
  std::string Reason() const {
    std::size_t detail = _reason.find("syntax error");
    std::size_t prefix = _reason.find("] ");
    std::string reason = detail != std::string::npos   ? _reason.substr(detail)
                         : prefix != std::string::npos ? _reason.substr(prefix + 2)
                                                       : _reason;
    // The library quotes what it read last, which may be a whole string of the file.
    return WellFormed(Abridged(reason, 300));
  }

private:
  std::size_t _position = 0;
  std::string _reason;
};

} // namespace

std::unique_ptr<ProductData> ReadModelText(const std::string& text, const std::string& origin, std::string& error,
                                           WorkProgress* progress, double start) {
  const double parsed = start + (1.0 - start) * kParseShare;
  const LoadSteps parsing(progress, start, parsed);
  const LoadSteps building(progress, parsed, 1.0);
  auto cancelled = [&] {
    error = origin + ": loading cancelled";
    return nullptr;
  };
  json document;
  DocumentBuilder builder(document);
  const bool wellFormed = progress
                              ? json::sax_parse(ProgressIterator(text.data(), text, &parsing),
                                                ProgressIterator(text.data() + text.size(), text, &parsing), &builder)
                              : json::sax_parse(text, &builder);
  if (parsing.IsCancelled()) return cancelled();
  if (!wellFormed) {
    error = origin + ":" + LineAndColumn(text, builder.Position()) + ": not valid JSON (" + builder.Reason() + ")";
    return nullptr;
  }
  try {
    std::unique_ptr<ProductData> data = ModelReader(building).Read(document);
    // A load cancelled between two of its steps is cancelled all the same.
    if (!building.Advance(1.0, 1.0)) return cancelled();
    return data;
  } catch (const LoadCancelled&) {
    return cancelled();
  } catch (const ModelFileError& failure) {
    error = origin + ": " + (failure.pointer.empty() ? std::string("/") : Abridged(failure.pointer, 200)) + ": " +
            failure.what;
    return nullptr;
  }
}

} // namespace qor
