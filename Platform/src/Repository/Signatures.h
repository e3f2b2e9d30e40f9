// Who signs what a repository records. On PostgreSQL the server knows who connected, and its
// triggers write that login as every author: a name a client sends that is not the login is refused
// rather than ignored.
// On SQLite the author is a label the user gives (by default the user name) that no one checks,
// with the process's login kept beside it; the file's permissions decide who may write at all.
#pragma once

#include "Repository/Store.h"

#include <optional>
#include <string>

namespace qor::repository {

struct Signature {
  /// What history shows as the author.
  std::string author;
  /// Who the store says wrote it.
  std::string login;
};

/// The signature of a write with the author `given` ("" for the default). Null with `error` set
/// when `given` is refused: on PostgreSQL a name other than the login, on SQLite one with a control
/// character.
std::optional<Signature> SignatureFor(Repository::Store& store, const std::string& given, std::string& error);

/// The login of the connection: PostgreSQL's session_user, the process's login on SQLite.
std::string LoginOf(Repository::Store& store);

} // namespace qor::repository
