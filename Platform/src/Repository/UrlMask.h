// What the masking of URLs knows of how libpq reads them, for the reader of repository URLs.
#pragma once

#include <string_view>

namespace qor {

/// True when libpq would take the user information of the PostgreSQL URL `url` otherwise than it
/// is written: its password holds an unencoded '/' or '@', so that libpq ends it early and takes
/// the rest for a host, a port or a database.
bool IsReadOtherwiseByLibpq(std::string_view url);

/// True when the first '#' of the product address `text` (a PostgreSQL URL, '#', a root) lies in
/// the URL's user information: a password holding an unencoded '#', which would end the URL there.
bool HasHashInUserInformation(std::string_view text);

} // namespace qor
