// Fuzzes the model file loader: any text is loaded or refused with a message naming its origin,
// never a crash; a loaded model saves to a text that loads back to the same text, each format's
// default value is judged against its pattern in bounded time, and the product releases every
// platform object it made.
#include "FuzzCheck.h"

#include "Parameters/QORKnowledgeTypes.h"
#include "Parameters/QORParameterServices.h"
#include "Platform/ProductModel.h"

#include <memory>
#include <string>

namespace {

constexpr const char* kOrigin = "fuzz.zmodel.json";

void CheckLoadedProduct(qor::Product& product) {
  qor::Product::SetCurrent(&product);
  const std::string saved = product.ToText();
  std::string error;
  std::unique_ptr<qor::Product> reloaded = qor::Product::LoadFromText(saved, "saved", error);
  FUZZ_CHECK(reloaded != nullptr, "a saved model loads again: " + error);
  FUZZ_CHECK(reloaded->ToText() == saved, "a model survives a save and a load unchanged");
  for (const std::string& object : product.ObjectPaths()) {
    FUZZ_CHECK(product.Find(object) != nullptr, "every object path names an object: " + object);
    for (const std::string& id : product.ChildParameterIds(object)) {
      const std::string path = object + "/" + id;
      FUZZ_CHECK(!product.ShowParameter(path).empty(), "every child parameter shows its state: " + path);
    }
  }
  for (const auto& [name, format] : product.GetSettings().formats) {
    const std::string typeName = name + "FormattedStringParameter";
    // The dictionary finds types by C string: a name holding an escaped NUL cannot be asked for.
    if (typeName.find('\0') != std::string::npos) continue;
    QORIType_var type = QORCkeGlobalFunctions::GetParmDictionary()->FindTypeByName(typeName.c_str());
    FUZZ_CHECK(type, "every format makes a type: " + typeName);
    QORCkeValueServices::TypeIsCompliant(type.get(), QORUnicodeString(format.defaultValue));
  }
  qor::Product::SetCurrent(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(zundrel::fuzz::AsText(data, size));
  const std::size_t aliveBefore = QORLiveObjectCount();
  {
    std::string error;
    std::unique_ptr<qor::Product> product = qor::Product::LoadFromText(text, kOrigin, error);
    if (product) {
      CheckLoadedProduct(*product);
    } else {
      FUZZ_CHECK(error.rfind(kOrigin, 0) == 0, "a refusal names the file: " + error);
    }
  }
  FUZZ_CHECK(QORLiveObjectCount() == aliveBefore, "the product released every platform object it made");
  return 0;
}
