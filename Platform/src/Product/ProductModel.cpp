// The product open in a session: model files in and out, paths, and the current product.
#include "Platform/ProductModel.h"

#include "Platform/WorkProgress.h"

#include "Product/AtomicFile.h"
#include "Product/ModelFileReader.h"
#include "Product/ModelFileWriter.h"
#include "Product/ModelParameter.h"
#include "Product/NavigationInstance.h"
#include "Product/ProductData.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace qor {

namespace {
Product* currentProduct = nullptr; // the session's product (interactive thread only)
} // namespace

Product::Product() : _data(std::make_unique<ProductData>()) {}

Product::~Product() {
  if (currentProduct == this) currentProduct = nullptr;
}

namespace {

/// The share of a load that reading the file stands for; parsing and building take the rest.
constexpr double kReadShare = 0.1;

std::string Cancelled(const std::string& origin, const char* work) {
  return origin + ": " + work + " cancelled";
}

} // namespace

std::unique_ptr<Product> Product::Load(const std::filesystem::path& file, std::string& error, WorkProgress* progress) {
  std::error_code status;
  if (std::filesystem::is_directory(file, status)) {
    error = file.string() + ": cannot read (a folder, not a model file)";
    return nullptr;
  }
  std::ifstream stream(file, std::ios::binary);
  if (!stream) {
    error = file.string() + ": cannot read (" + std::strerror(errno) + ")";
    return nullptr;
  }
  std::string text;
  if (progress) {
    // Read in pieces, so that a large file tells how far it got and can be left early.
    const std::uintmax_t size = std::filesystem::file_size(file, status);
    if (!status) text.reserve(static_cast<std::size_t>(size));
    std::string piece(std::size_t{1} << 22, '\0');
    while (stream.read(piece.data(), static_cast<std::streamsize>(piece.size())) || stream.gcount() > 0) {
      text.append(piece.data(), static_cast<std::size_t>(stream.gcount()));
      const double read = size > 0 ? static_cast<double>(text.size()) / static_cast<double>(size) : 1.0;
      if (!progress->Advance(kReadShare * std::min(read, 1.0))) {
        error = Cancelled(file.string(), "loading");
        return nullptr;
      }
    }
  } else {
    std::ostringstream whole;
    whole << stream.rdbuf();
    text = std::move(whole).str();
  }
  if (stream.bad()) {
    error = file.string() + ": cannot read (" + std::strerror(errno) + ")";
    return nullptr;
  }
  return LoadFromText(text, file.string(), error, progress);
}

std::unique_ptr<Product> Product::LoadFromText(const std::string& text, const std::string& origin, std::string& error,
                                               WorkProgress* progress) {
  std::unique_ptr<ProductData> data = ReadModelText(text, origin, error, progress, kReadShare);
  if (!data) return nullptr;
  std::unique_ptr<Product> product(new Product());
  product->_data = std::move(data);
  return product;
}

bool Product::Save(const std::filesystem::path& file, std::string& error, WorkProgress* progress) const {
  if (progress && !progress->Advance(0.0)) {
    error = Cancelled(file.string(), "saving");
    return false;
  }
  const std::string text = ToText();
  // Once the text is made the file is written whole or not at all: the last chance to stop.
  if (progress && !progress->Advance(0.5)) {
    error = Cancelled(file.string(), "saving");
    return false;
  }
  const bool saved = WriteFileAtomically(file, text, error);
  if (saved && progress) progress->Advance(1.0);
  return saved;
}

std::string Product::ToText() const {
  return DocumentText(WriteModel(*_data));
}

const ModelSettings& Product::GetSettings() const {
  return _data->settings;
}

ProductData& Product::Data() const {
  return *_data;
}

QORBaseUnknown* Product::GetRoot() const {
  return static_cast<ProductNode*>(_data->root.get());
}

QORBaseUnknown* Product::Find(const std::string& path) const {
  return _data->Find(path);
}

std::vector<QORBaseUnknown_var> Product::Chain(const std::string& path) const {
  std::vector<QORBaseUnknown_var> chain;
  for (ProductNode* node = _data->Find(path); node; node = node->Owner()) {
    chain.insert(chain.begin(), QORBaseUnknown_var(static_cast<QORBaseUnknown*>(node)));
  }
  return chain;
}

std::string Product::PathOf(QORBaseUnknown* object) const {
  ProductNode* node = NodeOf(object);
  if (!_data->Holds(node) || dynamic_cast<ParameterPort*>(node)) return "";
  return node->Path();
}

namespace {
void CollectObjectPaths(const ModelObject& object, std::vector<std::string>& paths) {
  paths.push_back(object.Path());
  for (const ProductNode_var& child : object.ChildObjects()) {
    if (const auto* sub = dynamic_cast<const ModelObject*>(child.get())) CollectObjectPaths(*sub, paths);
  }
}
} // namespace

std::vector<std::string> Product::ObjectPaths() const {
  std::vector<std::string> paths;
  if (_data->root) CollectObjectPaths(*_data->root, paths);
  return paths;
}

std::vector<std::string> Product::ChildParameterIds(const std::string& objectPath) const {
  std::vector<std::string> ids;
  if (ProductNode* owner = _data->Find(objectPath)) {
    for (const ProductNode_var& child : owner->ChildParameters())
      ids.push_back(child->Id());
  }
  return ids;
}

HRESULT Product::SetChildParameterOrder(QORBaseUnknown* owner, const std::vector<QORBaseUnknown*>& children) {
  ProductNode* node = NodeOf(owner);
  if (!_data->Holds(node)) return E_INVALIDARG;
  std::vector<ProductNode*> order;
  for (QORBaseUnknown* child : children)
    order.push_back(NodeOf(child));
  return node->ReorderChildParameters(order) ? S_OK : E_INVALIDARG;
}

std::string Product::ShowParameter(const std::string& path) const {
  ProductNode* node = _data->Find(path);
  nlohmann::ordered_json entry = node ? WriteParameterEntry(*node) : nullptr;
  if (entry.is_null()) return "";
  entry["path"] = node->Path();
  nlohmann::ordered_json published = nlohmann::ordered_json::array();
  for (const QORHandle<ParameterPort>& port : _data->root->Ports()) {
    if (port->Target() == node) published.push_back(port->Id());
  }
  entry["published"] = published;
  if (auto* instance = dynamic_cast<NavigationInstance*>(node)) {
    ModelParameter* reference = instance->ResolvedParameter();
    entry["reference"] = reference ? reference->Path() : std::string();
  }
  return entry.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Product* Product::Current() {
  return currentProduct;
}

void Product::SetCurrent(Product* product) {
  currentProduct = product;
}

} // namespace qor
