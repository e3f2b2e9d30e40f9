// Writes a product's contents as a model file, and its entries and settings one at a time, for
// `show` and for a repository's rows: one writer for all of them, whose keys are the field table's.
//
// Saved texts read back to the same model.
#pragma once

#include "ModelFile/JsonTextWriter.h"
#include "Product/ProductData.h"

#include <functional>
#include <string>
#include <string_view>

namespace qor {

/// The text of the whole model file, two spaces a level, UTF-8 kept as it is (bytes that are no
/// UTF-8 replaced), and a final new line: the JSON library's own layout of the model, byte for byte.
std::string ModelText(const ProductData& data);

/// The same text handed to `drain` in pieces as it is written, the last one when it ends: false
/// when `drain` refused a piece (the writing then stops there).
bool WriteModelText(const ProductData& data, const std::function<bool(std::string_view piece)>& drain);

/// What a node's text holds besides its own fields.
enum class HeldNodes {
  /// The parameters and objects it holds, as the model file nests them.
  Nested,
  /// None: each held node is written apart (a repository keeps a row each).
  Apart,
};

/// Writes the members of the model file entry of a parameter or navigation instance, or of an
/// object, into the object `out` has open. False, and nothing written, for any other node.
bool WriteNodeMembers(modelfile::JsonTextWriter& out, const ProductNode& node, HeldNodes held);

/// The entry of a parameter or navigation instance, or an object, alone; empty for any other
/// node. An object written apart has its id and title.
std::string NodeText(const ProductNode& node, modelfile::JsonLayout layout, HeldNodes held);

/// The model file's settings object alone.
std::string SettingsText(const ModelSettings& settings, modelfile::JsonLayout layout);

} // namespace qor
