// What a product holds.
#include "Product/ProductData.h"

#include "Knowledge/KnowledgeTypes.h"
#include "Product/ModelParameter.h"
#include "Product/ProductFormulas.h"

namespace qor {

ProductData::ProductData() = default;

// The root lets go of the formulas before its nodes are detached, so that no node reaches them
// through the root while the tree is taken apart.
ProductData::~ProductData() {
  if (!root) return;
  root->SetFormulas(nullptr);
  root->Detach();
}

// Needs the whole tree, since formulas look up names in it. The root learns of the formulas only
// once they are built, and the reader's list is then dropped.
void ProductData::StartFormulas() {
  formulas = std::make_shared<ProductFormulas>(*this);
  if (!root) return;
  formulas->Build(withFormulas);
  withFormulas = {};
  root->SetFormulas(formulas.get());
}

void ProductData::AddFormattedType(const std::string& formatName, QORHandle<QORICkeType> type) {
  _formattedTypes[formatName] = std::move(type);
}

QORICkeType* ProductData::FindFormattedType(std::string_view typeName) const {
  for (const auto& [name, type] : _formattedTypes) {
    if (EqualsIgnoringCase(TypeNode::Of(type.get())->Name(), typeName)) return type.get();
  }
  return nullptr;
}

QORICkeType* ProductData::FormattedTypeOf(const std::string& formatName) const {
  auto found = _formattedTypes.find(formatName);
  return found == _formattedTypes.end() ? nullptr : found->second.get();
}

// Walks the path id by id; the first must be the root's own. "Bracket/Arm.1/Width" matches root
// "Bracket", then its child "Arm.1", then that node's child "Width". An id without a match ends
// the walk with null.
ProductNode* ProductData::Find(std::string_view path) const {
  if (!root) return nullptr;
  ProductNode* node = nullptr;
  std::size_t start = 0;
  while (true) {
    std::size_t end = path.find('/', start);
    std::string_view id = path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    node = node ? node->FindChild(id) : (id == root->Id() ? root.get() : nullptr);
    if (!node || end == std::string_view::npos) return node;
    start = end + 1;
  }
}

bool ProductData::Holds(ProductNode* node) const {
  return node && root && node->Top() == root.get();
}

} // namespace qor
