// Reads a model file into a product's contents, refusing a bad file with a message.
//
// The file is read once, as a stream of JSON events, and checked whole: the message names the
// file, the JSON path or line, and what is wrong.
#pragma once

#include "Product/ProductData.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qor {

class WorkProgress;

/// How deep arrays and objects may nest in a model file (the model itself allows 100 levels of
/// objects and aggregations, about 200 of JSON).
inline constexpr std::size_t kMaxJsonNesting = 512;

/// The contents of the model text, or null with `error` set ("<origin>: /root/parameters/2/type:
/// unknown type "Foo"", or "<origin>:3:14: not valid JSON (...)"). Nothing is kept of a bad file.
/// Line ends are LF, CR LF or a lone CR. Running out of memory gives null and "not enough memory to
/// load <origin>". `progress`, when given, is advanced to 1 as the text is read, and a cancelled
/// read gives null with "<origin>: loading cancelled".
std::unique_ptr<ProductData> ReadModelText(std::string_view text, const std::string& origin, std::string& error,
                                           WorkProgress* progress = nullptr);

/// The same from a file, which must be a regular file once symbolic links are followed (a FIFO or a
/// device is refused before anything is read) of at most `maxBytes` bytes. The file is read in
/// pieces, never held whole.
std::unique_ptr<ProductData> ReadModelFile(const std::filesystem::path& file, std::uint64_t maxBytes,
                                           std::string& error, WorkProgress* progress = nullptr);

/// The state of one parameter's entry alone (an element of a model file's `parameters`), read and
/// checked as the model file's reader reads it, in the string formats of `product`; nothing with
/// `error` set ("<origin>: /value: must be a number (in MKS units) for LengthParameter"). The
/// parameters an aggregation's entry holds are read and left alone.
std::optional<ParameterState> ReadParameterEntry(std::string_view text, const ProductData& product,
                                                 const std::string& origin, std::string& error);

/// The containers of the format whose fields comparing and merging go through one by one.
enum class ModelFields { Entry, Object, Settings };
/// The names of the fields that a parameter or navigation entry, an object, or the settings know,
/// in the order of the format's table.
std::vector<std::string_view> ModelFieldNames(ModelFields container);

} // namespace qor
