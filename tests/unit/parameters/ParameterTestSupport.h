// What the parameter model's tests share: a pinned session, a current product, its writes.
#pragma once

#include "Platform/Facts.h"
#include "Platform/ProductModel.h"
#include "Platform/Settings.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace qor::testing {

/// A session of its own, in English with no switch overridden (number texts must not depend on
/// the locale; Boolean literals do), current while the test runs; the process's folders are put
/// back afterwards.
class SessionFixture : public ::testing::Test {
protected:
  void SetUp() override {
    _saved = Settings();
    SetCurrentSessionSettings(&sessionSettings);
    _firstFact = FactCount();
  }
  void TearDown() override {
    Product::SetCurrent(nullptr);
    SetCurrentSessionSettings(nullptr);
    Settings() = _saved;
  }

  /// Loads `text` as the current product; fails the test when it is refused.
  Product& UseModel(const std::string& text) {
    std::string error;
    _product = Product::LoadFromText(text, "test.zmodel.json", error);
    EXPECT_NE(_product, nullptr) << error;
    if (!_product) throw std::runtime_error(error);
    Product::SetCurrent(_product.get());
    return *_product;
  }
  Product& product() { return *_product; }
  void DropProduct() {
    Product::SetCurrent(nullptr);
    _product.reset();
  }

  /// The Write facts recorded since SetUp (or the last ForgetWrites).
  std::vector<Fact> Writes() const {
    std::vector<Fact> writes;
    for (const Fact& fact : FactsSince(_firstFact)) {
      if (fact.kind == FactKind::Write) writes.push_back(fact);
    }
    return writes;
  }
  void ForgetWrites() { _firstFact = FactCount(); }

  SessionSettings sessionSettings;

private:
  PlatformSettings _saved;
  std::size_t _firstFact = 0;
  std::unique_ptr<Product> _product;
};

/// A model file around one object's parameter entries (JSON text of the array's items).
inline std::string ModelWith(const std::string& parameters, const std::string& settings = "{}") {
  return R"({"format": "zundrel-model", "version": 1, "settings": )" + settings +
         R"(, "root": {"id": "Bracket", "title": "Bracket", "parameters": [)" + parameters + "]}}";
}

} // namespace qor::testing
