// Writes a product's contents as a model file, and a parameter's state as JSON.
//
// Saved texts read back to the same model.
#pragma once

#include "Product/ProductData.h"

#include <nlohmann/json.hpp>

namespace qor {

/// The text of the whole model file, written straight from the product: the same text, byte for
/// byte, as DocumentText(WriteModel(data)), in a fraction of the time and memory.
std::string ModelText(const ProductData& data);

/// The whole model file as a JSON document.
nlohmann::ordered_json WriteModel(const ProductData& data);

/// The model file entry of a parameter or navigation instance (null for any other node).
nlohmann::ordered_json WriteParameterEntry(const ProductNode& node);

/// The text of a JSON document, two spaces a level, UTF-8 kept as it is, and a final new line.
std::string DocumentText(const nlohmann::ordered_json& document);

} // namespace qor
