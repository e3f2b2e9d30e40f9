// An object of a product's tree.
#include "Product/ModelObject.h"

#include "Product/ParameterClasses.h"

#include <utility>

namespace qor {

ModelObject::ModelObject(std::string id, std::string title) : ProductNode(std::move(id), kObjectClass), _title(title) {}

ModelObject::~ModelObject() = default;

} // namespace qor
