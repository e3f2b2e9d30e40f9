// Signing in to a PostgreSQL repository with the database's own credentials: the server connects
// as the person who signs in, so that what they may read and change is what the database lets
// that user read and change. A database that lets a user in without asking for the password
// (trust, peer) would let anyone in under any name here: such a sign-in is refused.
#pragma once

#include "Platform/Repository.h"

#include <memory>
#include <string>

namespace zundrel::web {

struct SignInResult {
  /// The connection as the user; null when refused.
  std::shared_ptr<qor::Repository> repository;
  /// What the person signing in is told ("" when signed in).
  std::string refusal;
  /// What the log says of a refusal: the database's own words (never the password).
  std::string logged;
  /// True when the database refused the user name or password (a failed attempt to count).
  bool badCredentials = false;
};

/// Why `user` and `password` are refused before any connection is tried ("" when they are not):
/// empty, too long, or holding control characters.
std::string CredentialsProblem(const std::string& user, const std::string& password);

/// The URL of the repository `base` as `user` with `password`: the two are added as query
/// parameters (libpq's later parameters win), every byte but the unreserved ones escaped, so that
/// nothing typed can add another parameter.
std::string UrlAsUser(const std::string& base, const std::string& user, const std::string& password);

/// Connects to the repository at `base` as `user`; the connection is kept only when the database
/// asked for the password and accepted it, and the repository opens.
SignInResult SignInToPostgres(const std::string& base, const std::string& user, const std::string& password);

} // namespace zundrel::web
