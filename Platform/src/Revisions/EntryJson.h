// The JSON that states keep their entries in, and the compact text they are written as: the same as
// a repository's rows, so that texts from either compare equal when their contents do.
#pragma once

#include <nlohmann/json.hpp>

#include <string>

namespace qor {

using EntryJson = nlohmann::ordered_json;

inline std::string JsonText(const EntryJson& value) {
  return value.dump(-1, ' ', false, EntryJson::error_handler_t::replace);
}

} // namespace qor
