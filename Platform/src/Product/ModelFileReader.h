// Reads a model file into a product's contents, refusing a bad file with a message.
//
// The file is checked whole: the message names the file, the JSON path or line, and what is wrong.
#pragma once

#include "Product/ProductData.h"

#include <memory>
#include <string>

namespace qor {

class WorkProgress;

/// The contents of the model text, or null with `error` set ("<origin>: /root/parameters/2/type:
/// unknown type "Foo"", or "<origin>:3:14: not valid JSON (...)"). Nothing is kept of a bad file.
/// `progress`, when given, is advanced from `start` to 1 as the text is read, and a cancelled
/// read gives null with "<origin>: loading cancelled".
std::unique_ptr<ProductData> ReadModelText(const std::string& text, const std::string& origin, std::string& error,
                                           WorkProgress* progress = nullptr, double start = 0.0);

} // namespace qor
