// The memory peer of `zundrel check FILE` in bench/report: nlohmann-json's DOM parse of the same
// model file (read whole first, as the platform reads it), then every field of every parameter read.
#include "ModelWalk.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

namespace {

// Recurses down to the leaves and adds each to the sum: a string its length in bytes, true 1, a
// number itself. Looping over an object yields its values only, so keys add nothing: {"id": "P1",
// "value": 0.5, "on": true} adds 2 + 0.5 + 1 = 3.5.
void Fold(const nlohmann::json& value, bench::WalkSum& walk) {
  switch (value.type()) {
  case nlohmann::json::value_t::object:
  case nlohmann::json::value_t::array:
    for (const nlohmann::json& entry : value)
      Fold(entry, walk);
    break;
  case nlohmann::json::value_t::string:
    // Taken by reference, so that reading the length copies no string.
    walk.sum += static_cast<double>(value.get_ref<const std::string&>().size());
    break;
  case nlohmann::json::value_t::boolean:
    walk.sum += value.get<bool>() ? 1 : 0;
    break;
  case nlohmann::json::value_t::number_integer:
  case nlohmann::json::value_t::number_unsigned:
  case nlohmann::json::value_t::number_float:
    walk.sum += value.get<double>();
    break;
  // Null lands here and adds nothing.
  default:
    break;
  }
}

// Counts the object's own parameters before descending into its children; a missing or non-array
// member is skipped.
void WalkObject(const nlohmann::json& object, bench::WalkSum& walk) {
  if (auto parameters = object.find("parameters"); parameters != object.end() && parameters->is_array()) {
    for (const nlohmann::json& parameter : *parameters) {
      ++walk.parameters;
      Fold(parameter, walk);
    }
  }
  if (auto children = object.find("children"); children != object.end() && children->is_array()) {
    for (const nlohmann::json& child : *children)
      if (child.is_object()) WalkObject(child, walk);
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zundrel_nlohmann_parse FILE\n";
    return 2;
  }
  std::ifstream stream(argv[1], std::ios::binary);
  if (!stream) {
    std::cerr << argv[1] << ": cannot be read\n";
    return 1;
  }
  // The parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  // With exceptions off, malformed text gives a discarded value, tested below.
  const nlohmann::json document = nlohmann::json::parse(text, nullptr, false);
  // The const operator[] requires an existing key, so contains() must come first.
  if (document.is_discarded() || !document.contains("root") || !document["root"].is_object()) {
    std::cerr << argv[1] << ": not a model file\n";
    return 1;
  }
  bench::WalkSum walk;
  WalkObject(document["root"], walk);
  walk.Print();
  return 0;
}
