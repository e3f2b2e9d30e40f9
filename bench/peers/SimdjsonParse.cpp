// The peer of `zundrel check FILE` in bench/report: simdjson's DOM parse of the same model file,
// then every field of every parameter read. A whole process, as the check is.
#include "ModelWalk.h"

#include <simdjson.h>

#include <iostream>
#include <string_view>

namespace {

void Fold(simdjson::dom::element value, bench::WalkSum& walk) {
  // Each kind is taken into a local of its own: a loop over a temporary result would dangle.
  switch (value.type()) {
  case simdjson::dom::element_type::OBJECT: {
    simdjson::dom::object object;
    if (value.get(object) == simdjson::SUCCESS)
      for (simdjson::dom::key_value_pair field : object)
        Fold(field.value, walk);
    break;
  }
  case simdjson::dom::element_type::ARRAY: {
    simdjson::dom::array array;
    if (value.get(array) == simdjson::SUCCESS)
      for (simdjson::dom::element entry : array)
        Fold(entry, walk);
    break;
  }
  case simdjson::dom::element_type::STRING: {
    std::string_view text;
    if (value.get(text) == simdjson::SUCCESS) walk.sum += static_cast<double>(text.size());
    break;
  }
  case simdjson::dom::element_type::BOOL: {
    bool flag = false;
    if (value.get(flag) == simdjson::SUCCESS) walk.sum += flag ? 1 : 0;
    break;
  }
  case simdjson::dom::element_type::NULL_VALUE:
    break;
  default: {
    double number = 0;
    if (value.get(number) == simdjson::SUCCESS) walk.sum += number;
  }
  }
}

/// The parameters of `object` (each field read), then those of its children.
void WalkObject(simdjson::dom::object object, bench::WalkSum& walk) {
  simdjson::dom::array parameters;
  if (object["parameters"].get(parameters) == simdjson::SUCCESS) {
    for (simdjson::dom::element parameter : parameters) {
      ++walk.parameters;
      Fold(parameter, walk);
    }
  }
  simdjson::dom::array children;
  if (object["children"].get(children) == simdjson::SUCCESS) {
    for (simdjson::dom::element child : children) {
      simdjson::dom::object childObject;
      if (child.get(childObject) == simdjson::SUCCESS) WalkObject(childObject, walk);
    }
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: zundrel_simdjson_parse FILE\n";
    return 2;
  }
  simdjson::dom::parser parser;
  simdjson::dom::element document;
  if (const simdjson::error_code failure = parser.load(argv[1]).get(document); failure) {
    std::cerr << argv[1] << ": " << simdjson::error_message(failure) << '\n';
    return 1;
  }
  simdjson::dom::object root;
  if (document["root"].get(root) != simdjson::SUCCESS) {
    std::cerr << argv[1] << ": no root object\n";
    return 1;
  }
  bench::WalkSum walk;
  WalkObject(root, walk);
  walk.Print();
  return 0;
}
