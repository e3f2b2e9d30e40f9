// Writes the model file of a flat product of N parameters (bench::FlatProduct) as the platform
// saves it, so that the whole-process measures of bench/report read the files users have: what a
// save or an export writes. ROOT renames the root object, so that one repository holds several such
// products.
#include "ModelTexts.h"

#include "Platform/ProductModel.h"
#include "Platform/Settings.h"

#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    std::cerr << "usage: zundrel_bench_model N FILE [ROOT]\n";
    return 2;
  }
  const long count = std::strtol(argv[1], nullptr, 10);
  if (count <= 0 || count > 100'000'000) {
    std::cerr << "zundrel_bench_model: N must be a positive number of parameters\n";
    return 2;
  }
  qor::SessionSettings settings;
  qor::SetCurrentSessionSettings(&settings);
  std::string text = bench::FlatProduct(static_cast<int>(count)).text;
  if (argc == 4) {
    // The flat product's paths name no root: only its id changes.
    const std::string root = R"("root":{"id":"Bracket")";
    text.replace(text.find(root), root.size(), R"("root":{"id":")" + std::string(argv[3]) + '"');
  }
  std::string error;
  std::unique_ptr<qor::Product> product = qor::Product::LoadFromText(text, "generated.zmodel.json", error);
  if (!product || !product->Save(argv[2], error)) {
    std::cerr << "zundrel_bench_model: " << error << '\n';
    return 1;
  }
  return 0;
}
