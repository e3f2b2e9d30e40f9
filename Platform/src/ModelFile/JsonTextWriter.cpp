// Writes JSON text laid out as the JSON library lays it out.
#include "ModelFile/JsonTextWriter.h"

#include <cmath>

namespace qor::modelfile {

JsonTextWriter::JsonTextWriter(std::string& out, JsonLayout layout)
    : _out(out), _indented(layout == JsonLayout::Indented),
      _serializer(nlohmann::detail::output_adapter<char>(out), ' ', json::error_handler_t::replace),
      _text(json::value_t::string) {}

void JsonTextWriter::Begin(bool array) {
  BeforeValue();
  _open.push_back({array, false});
}

void JsonTextWriter::ResumeObject(std::string_view objectText) {
  BeforeValue();
  // Without its closing brace; of an empty object ("{}") nothing, as NextMember writes the brace.
  const bool any = objectText.size() > 2;
  if (any) _out.append(objectText.substr(0, objectText.size() - 1));
  _open.push_back({false, any});
}

void JsonTextWriter::End() {
  const Open closed = _open.back();
  _open.pop_back();
  if (!closed.any) {
    _out += closed.array ? "[]" : "{}";
    return;
  }
  if (_indented) {
    _out += '\n';
    _out.append(kIndent * _open.size(), ' ');
  }
  _out += closed.array ? ']' : '}';
  if (_drain && _out.size() >= kPieceBytes) {
    if (!_drain(_out)) throw DrainStopped{};
    _out.clear();
  }
}

void JsonTextWriter::NextMember() {
  Open& open = _open.back();
  if (open.any) {
    _out += ',';
  } else {
    _out += open.array ? '[' : '{';
  }
  open.any = true;
  if (_indented) {
    _out += '\n';
    _out.append(kIndent * _open.size(), ' ');
  }
}

void JsonTextWriter::Key(std::string_view key) {
  NextMember();
  _out += '"';
  _out += key;
  _out += _indented ? "\": " : "\":";
}

void JsonTextWriter::EscapedKey(std::string_view key) {
  NextMember();
  DumpText(key);
  _out += _indented ? ": " : ":";
}

void JsonTextWriter::Text(std::string_view text) {
  BeforeValue();
  DumpText(text);
}

void JsonTextWriter::DumpText(std::string_view text) {
  // Most texts are ids, titles and units in plain ASCII, which the library writes as they are
  // between their quotes: only a quote, a backslash, a control character or a byte from 0x80 on
  // (UTF-8, or a byte the library replaces) needs its serializer.
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x80 || c == '"' || c == '\\') {
      Dump(TextJson(text));
      return;
    }
  }
  _out += '"';
  _out += text;
  _out += '"';
}

void JsonTextWriter::Number(double number) {
  BeforeValue();
  Dump(json(number));
}

void JsonTextWriter::Integer(std::int64_t number) {
  BeforeValue();
  Dump(json(number));
}

void JsonTextWriter::Flag(bool flag) {
  BeforeValue();
  _out += flag ? "true" : "false";
}

void JsonTextWriter::Null() {
  BeforeValue();
  _out += "null";
}

void JsonTextWriter::Value(const StoredValue& value, ValueKind kind) {
  if (const bool* flag = std::get_if<bool>(&value)) return Flag(*flag);
  if (const std::string* text = std::get_if<std::string>(&value)) return Text(*text);
  const double number = std::get<double>(value);
  // Beyond 2^53 a double holds no longer every whole number: such a value stays a number.
  if (kind == ValueKind::Integer && std::abs(number) < 9.0e15) return Integer(static_cast<std::int64_t>(number));
  Number(number);
}

void JsonTextWriter::Written(std::string_view text) {
  BeforeValue();
  _out += text;
}

const JsonTextWriter::json& JsonTextWriter::TextJson(std::string_view text) {
  _text.get_ref<std::string&>().assign(text);
  return _text;
}

} // namespace qor::modelfile
