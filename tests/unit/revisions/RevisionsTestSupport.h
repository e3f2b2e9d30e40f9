// What the tests of states, comparisons and merges share: the sample bracket as a model file's JSON
// to edit, and the state of such JSON as the platform loads it.
#pragma once

#include "Platform/ProductModel.h"
#include "Platform/ProductState.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace zundrel::testing {

using Json = nlohmann::ordered_json;

inline const char* kSample = ZUNDREL_SAMPLES_DIR "/bracket.zmodel.json";

inline Json BracketModel() {
  std::ifstream in(kSample);
  std::stringstream text;
  text << in.rdbuf();
  return Json::parse(text.str());
}

/// The product a model file's JSON loads as; the test fails when it does not load.
inline std::unique_ptr<qor::Product> Load(const Json& model) {
  std::string error;
  std::unique_ptr<qor::Product> product = qor::Product::LoadFromText(model.dump(), "test model", error);
  EXPECT_TRUE(product) << error;
  return product;
}

inline qor::ProductState StateOfModel(const Json& model) {
  std::unique_ptr<qor::Product> product = Load(model);
  return product ? qor::StateOf(*product) : qor::ProductState();
}

/// The entry of the node at `path` ("Bracket/Arm.1/Width") in a model's JSON.
inline Json& EntryAt(Json& model, const std::string& path) {
  Json* node = &model["root"];
  std::stringstream ids(path);
  std::string id;
  std::getline(ids, id, '/');
  while (std::getline(ids, id, '/')) {
    Json* next = nullptr;
    for (const char* list : {"parameters", "children"}) {
      if (!node->contains(list)) continue;
      for (Json& child : (*node)[list])
        if (child["id"] == id) next = &child;
    }
    if (!next) throw std::runtime_error("no " + path + " in the test model");
    node = next;
  }
  return *node;
}

} // namespace zundrel::testing
