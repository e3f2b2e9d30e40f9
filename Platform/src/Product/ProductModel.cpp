// The product open in a session: model files in and out, paths, and the current product.
#include "Platform/ProductModel.h"

#include "Files/AtomicFile.h"
#include "ModelFile/ModelFileReader.h"
#include "ModelFile/ModelFileWriter.h"
#include "Platform/Settings.h"
#include "Platform/WorkProgress.h"
#include "Product/ModelParameter.h"
#include "Product/NavigationInstance.h"
#include "Product/ProductData.h"

#include <ostream>

namespace qor {

namespace {
// Not owned: whoever made the product keeps it alive, and its destructor clears this pointer.
Product* currentProduct = nullptr; // the session's product (interactive thread only)

std::string Cancelled(const std::string& origin, const char* work) {
  return origin + ": " + work + " cancelled";
}
} // namespace

// `data` must not be null, since it is used at once; FromData stops a failed read before it gets
// here. The formulas start only now, when the whole tree has been read, because a formula may name
// a parameter further down the file.
Product::Product(std::unique_ptr<ProductData> data) : _data(std::move(data)) {
  _data->StartFormulas();
}

// Without this, Current would go on giving a pointer to a destroyed product. Another product that
// has become current meanwhile is left alone.
Product::~Product() {
  if (currentProduct == this) currentProduct = nullptr;
}

std::unique_ptr<Product> Product::Load(const std::filesystem::path& file, std::string& error, WorkProgress* progress) {
  return FromData(ReadModelFile(file, Settings().maxModelBytes, error, progress), file.string(), error);
}

std::unique_ptr<Product> Product::LoadFromText(const std::string& text, const std::string& origin, std::string& error,
                                               WorkProgress* progress) {
  return FromData(ReadModelText(text, origin, error, progress), origin, error);
}

// The common end of both loads. Null data means that the read failed, and `error` stays as the
// reader left it. Running out of memory while the product is made or its formulas start becomes an
// ordinary refusal; other exceptions pass through.
std::unique_ptr<Product> Product::FromData(std::unique_ptr<ProductData> data, const std::string& origin,
                                           std::string& error) {
  if (!data) return nullptr;
  try {
    return std::unique_ptr<Product>(new Product(std::move(data)));
  } catch (const std::bad_alloc&) {
    error = "not enough memory to load " + origin;
    return nullptr;
  }
}

bool Product::Save(const std::filesystem::path& file, std::string& error, WorkProgress* progress,
                   const SaveOptions& options) const {
  // Asked before the writer opens, so that a save already cancelled never touches the file system.
  if (progress && !progress->Advance(0.0)) {
    error = Cancelled(file.string(), "saving");
    return false;
  }
  // The text goes to the file a piece at a time as it is written: a whole text would hold as many
  // bytes again as the file (hundreds of mebibytes at a million parameters). Until the commit the
  // old file is as it was, so that a save cancelled or failed between two pieces leaves it whole.
  AtomicFileWriter writer;
  if (!writer.Open(file, error, options)) return false;
  bool cancelled = false;
  // A piece answered with false ends the writing, for a cancel or for a failed write alike.
  // `cancelled` tells them apart afterwards, so that the writer's own error is not replaced by the
  // cancel message.
  const bool written = WriteModelText(*_data, [&](std::string_view piece) {
    if (progress && !progress->Advance(0.0)) {
      cancelled = true;
      return false;
    }
    return writer.Write(piece, error);
  });
  if (!written) {
    if (cancelled) error = Cancelled(file.string(), "saving");
    writer.Discard();
    return false;
  }
  // The last chance to stop: once committed the file is the new one.
  if (progress && !progress->Advance(0.5)) {
    error = Cancelled(file.string(), "saving");
    return false;
  }
  const bool saved = writer.Commit(error);
  // The answer is ignored here: the new file is already in place, so a cancel arriving now changes
  // nothing.
  if (saved && progress) progress->Advance(1.0);
  return saved;
}

std::string Product::ToText() const {
  return ModelText(*_data);
}

// Stops at the first piece that leaves the stream bad. Unlike Save, the pieces written before it
// stay in the stream.
bool Product::WriteText(std::ostream& out) const {
  return WriteModelText(*_data, [&](std::string_view piece) {
    out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    return out.good();
  });
}

const ModelSettings& Product::GetSettings() const {
  return _data->settings;
}

// A const Product still gives its data for changing: the const covers the pointer held, not what
// it points at.
ProductData& Product::Data() const {
  return *_data;
}

QORBaseUnknown* Product::GetRoot() const {
  return static_cast<ProductNode*>(_data->root.get());
}

QORBaseUnknown* Product::Find(const std::string& path) const {
  return _data->Find(path);
}

// Walks from the node up through its owners, putting each in front, so the root comes first: for
// A/B/C the chain is A, B, C. A path that finds nothing gives an empty chain.
std::vector<QORBaseUnknown_var> Product::Chain(const std::string& path) const {
  std::vector<QORBaseUnknown_var> chain;
  for (ProductNode* node = _data->Find(path); node; node = node->Owner()) {
    chain.insert(chain.begin(), QORBaseUnknown_var(static_cast<QORBaseUnknown*>(node)));
  }
  return chain;
}

// Empty for an object this product does not hold, and for a port even when it is held.
std::string Product::PathOf(QORBaseUnknown* object) const {
  ProductNode* node = NodeOf(object);
  if (!_data->Holds(node) || dynamic_cast<ParameterPort*>(node)) return "";
  return node->Path();
}

namespace {
// Depth first, each object before those under it: A holding B and D, with C in B, gives A, A/B,
// A/B/C, A/D. A child that is not a ModelObject is passed over.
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

// The ids come in the order that SetChildParameterOrder sets. An unknown path and an owner without
// parameters both give an empty list.
std::vector<std::string> Product::ChildParameterIds(const std::string& objectPath) const {
  std::vector<std::string> ids;
  if (ProductNode* owner = _data->Find(objectPath)) {
    for (const ProductNode_var& child : owner->ChildParameters())
      ids.push_back(child->Id());
  }
  return ids;
}

// `children` must name each child parameter of the owner exactly once. With a, b and c held, the
// list a, b, b has the right length but is refused, and the order stays as it was.
HRESULT Product::SetChildParameterOrder(QORBaseUnknown* owner, const std::vector<QORBaseUnknown*>& children) {
  ProductNode* node = NodeOf(owner);
  if (!_data->Holds(node)) return E_INVALIDARG;
  std::vector<ProductNode*> order;
  // A null child keeps its place in the list: dropping it would let a, null, b pass for an owner
  // holding just a and b.
  for (QORBaseUnknown* child : children)
    order.push_back(NodeOf(child));
  return node->ReorderChildParameters(order) ? S_OK : E_INVALIDARG;
}

std::string Product::ShowParameter(const std::string& path) const {
  ProductNode* node = _data->Find(path);
  // Both casts give null for a null node, so a path that finds nothing ends here too, as does one
  // that leads to an object or a port.
  if (!dynamic_cast<ModelParameter*>(node) && !dynamic_cast<NavigationInstance*>(node)) return "";
  // The model file's entry, with where the parameter is and what points at it.
  std::string text;
  modelfile::JsonTextWriter out(text, modelfile::JsonLayout::Indented);
  out.BeginObject();
  WriteNodeMembers(out, *node, HeldNodes::Nested);
  out.TextMember("path", node->Path());
  out.Key("published");
  out.BeginArray();
  for (const ParameterPort* port : _data->root->PortsPointingAt(node))
    out.Text(port->Id());
  out.End();
  if (auto* instance = dynamic_cast<NavigationInstance*>(node)) {
    // An instance whose reference does not resolve still gets the member, with empty text.
    ModelParameter* reference = instance->ResolvedParameter();
    out.TextMember("reference", reference ? reference->Path() : std::string());
  }
  out.End();
  return text;
}

Product* Product::Current() {
  return currentProduct;
}

void Product::SetCurrent(Product* product) {
  currentProduct = product;
}

} // namespace qor
