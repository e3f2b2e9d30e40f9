// Fuzzes the model file's own JSON reader against the JSON library's SAX parser, which it stands
// in for: what it reads whole it reads as the library does (the same events with the same values,
// in pieces of any size alike), and where it stops, every event it gave is one the library gives
// there too, so the library's second reading refuses the text as the first would have.
#include "FuzzCheck.h"

#include "ModelFile/JsonScanner.h"
#include "ModelFile/TextSource.h"

#include <nlohmann/json.hpp>

#include <bit>
#include <cstdint>
#include <string>
#include <vector>

namespace {

using nlohmann::json;
using qor::modelfile::Scalar;

std::string Number(char kind, double value) {
  return std::string(1, kind) + std::to_string(std::bit_cast<std::uint64_t>(value));
}

/// The scanner's events, each as one text.
struct ScannerEvents {
  std::vector<std::string> events;
  std::vector<std::size_t> brackets;

  void Value(const Scalar& scalar) {
    switch (scalar.kind) {
    case Scalar::Kind::Null:
      events.emplace_back("null");
      break;
    case Scalar::Kind::Boolean:
      events.emplace_back(scalar.flag ? "true" : "false");
      break;
    case Scalar::Kind::Integer:
      events.push_back(Number('i', scalar.number));
      break;
    case Scalar::Kind::Float:
      events.push_back(Number('f', scalar.number));
      break;
    case Scalar::Kind::String:
      events.push_back("s" + std::string(scalar.text));
      break;
    case Scalar::Kind::Container:
      events.emplace_back("container");
      break;
    }
  }
  void Key(std::string_view key) { events.push_back("k" + std::string(key)); }
  void Begin(bool array, std::size_t offset) {
    events.emplace_back(array ? "[" : "{");
    brackets.push_back(offset);
  }
  void End() { events.emplace_back("end"); }
};

/// The library's events, in the same texts.
struct LibraryEvents {
  std::vector<std::string> events;

  bool null() { return Add("null"); }
  bool boolean(bool value) { return Add(value ? "true" : "false"); }
  bool number_integer(json::number_integer_t value) { return Add(Number('i', static_cast<double>(value))); }
  bool number_unsigned(json::number_unsigned_t value) { return Add(Number('i', static_cast<double>(value))); }
  bool number_float(json::number_float_t value, const std::string&) { return Add(Number('f', value)); }
  bool string(std::string& value) { return Add("s" + value); }
  bool binary(json::binary_t&) { return true; }
  bool key(std::string& name) { return Add("k" + name); }
  bool start_object(std::size_t) { return Add("{"); }
  bool start_array(std::size_t) { return Add("["); }
  bool end_object() { return Add("end"); }
  bool end_array() { return Add("end"); }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

private:
  bool Add(std::string event) {
    events.push_back(std::move(event));
    return true;
  }
};

struct Scan {
  bool whole = false;
  ScannerEvents events;
};

Scan ScanInPieces(std::string_view text, std::size_t pieceBytes) {
  qor::modelfile::MemorySource source(text, pieceBytes);
  Scan scan;
  scan.whole = qor::modelfile::JsonScanner<ScannerEvents>(source, scan.events).Scan();
  return scan;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The text ends at a NUL byte for the scanner, whose source stops there (the reader refuses it).
  std::string_view text = zundrel::fuzz::AsText(data, size);
  text = text.substr(0, text.find('\0'));

  const Scan whole = ScanInPieces(text, 0);
  for (const std::size_t pieceBytes : {std::size_t{1}, std::size_t{3}, std::size_t{16}, std::size_t{17}}) {
    const Scan pieced = ScanInPieces(text, pieceBytes);
    FUZZ_CHECK(pieced.whole == whole.whole && pieced.events.events == whole.events.events &&
                   pieced.events.brackets == whole.events.brackets,
               "pieces of " + std::to_string(pieceBytes) + " bytes read as the whole text");
  }
  for (std::size_t i = 0; i < whole.events.brackets.size(); ++i) {
    const std::size_t offset = whole.events.brackets[i];
    FUZZ_CHECK(offset < text.size() && (text[offset] == '[' || text[offset] == '{'),
               "a container begins at its bracket: offset " + std::to_string(offset));
  }

  LibraryEvents library;
  const bool parsed = json::sax_parse(text, &library);
  const std::vector<std::string>& events = whole.events.events;
  if (whole.whole) {
    FUZZ_CHECK(parsed, "what the scanner reads whole the library reads");
    FUZZ_CHECK(events == library.events, "the scanner gives the library's events");
  } else {
    FUZZ_CHECK(events.size() <= library.events.size() &&
                   std::equal(events.begin(), events.end(), library.events.begin()),
               "where the scanner stops, its events are the library's so far");
  }
  return 0;
}
