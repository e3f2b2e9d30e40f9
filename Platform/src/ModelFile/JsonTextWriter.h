// Writes JSON text straight from the caller's values, without a document tree: indented as the JSON
// library's dump with an indent of 2, or on one line as its dump without indent, byte for byte, with
// the library's own serializer for every text and number.
#pragma once

#include "Knowledge/ValueText.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qor::modelfile {

enum class JsonLayout {
  /// Two spaces a level, a member or element a line: the model file's layout.
  Indented,
  /// One line without spaces: the layout of a repository's rows.
  Compact,
};

class JsonTextWriter {
public:
  /// Appends to `out`.
  JsonTextWriter(std::string& out, JsonLayout layout);

  void BeginObject() { Begin(false); }
  void BeginArray() { Begin(true); }
  /// Continues the object that `objectText` (a JSON object on one line, of the compact layout)
  /// begins: the members that follow are added to its own.
  void ResumeObject(std::string_view objectText);
  void End();

  /// A key that needs no escaping (the format's own field names).
  void Key(std::string_view key);
  /// A key from the product (a format's name), escaped as the library escapes it.
  void EscapedKey(std::string_view key);

  void Text(std::string_view text);
  void Number(double number);
  void Integer(std::int64_t number);
  void Flag(bool flag);
  void Null();
  /// A parameter's value: whole numbers of Integer types as JSON integers, as people write them.
  void Value(const StoredValue& value, ValueKind kind);
  /// A value already written as JSON text of the same layout.
  void Written(std::string_view text);

  /// Takes the text in pieces as it is written: each piece once it has reached kPieceBytes, at the
  /// end of an array or object, after which the writer forgets it. False to stop the writing:
  /// the writer then throws DrainStopped out of the call that was writing.
  using Drain = std::function<bool(std::string_view piece)>;
  struct DrainStopped {};
  static constexpr std::size_t kPieceBytes = std::size_t{1} << 20;
  /// Hands the text over to `drain` as it grows (a whole text of a million parameters would take
  /// hundreds of mebibytes); what is left when the writing ends is the caller's to hand over.
  void DrainInto(Drain drain) { _drain = std::move(drain); }

  void TextMember(std::string_view key, std::string_view text) {
    Key(key);
    Text(text);
  }

private:
  using json = nlohmann::ordered_json;
  static constexpr std::size_t kIndent = 2;
  struct Open {
    bool array;
    bool any;
  };

  void Begin(bool array);
  void NextMember();
  /// An element of an array starts where the layout puts it; a member's value follows its key.
  void BeforeValue() {
    if (!_open.empty() && _open.back().array) NextMember();
  }
  const json& TextJson(std::string_view text);
  /// `text` as a JSON string, escaped as the library escapes it.
  void DumpText(std::string_view text);
  void Dump(const json& value) { _serializer.dump(value, false, false, 0); }

  std::string& _out;
  const bool _indented;
  nlohmann::detail::serializer<json> _serializer;
  json _text;
  std::vector<Open> _open;
  Drain _drain;
};

} // namespace qor::modelfile
