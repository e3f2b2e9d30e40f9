// Sign-in to PostgreSQL as the database's user.
#include "PostgresSignIn.h"

#include "HttpSecurity.h"

#include "Platform/ShownText.h"

#include <libpq-fe.h>

#include <memory>

namespace zundrel::web {

namespace {

// A role's name holds at most 63 bytes in PostgreSQL; a password of more than this is no one's.
constexpr std::size_t kMaxUser = 63;
constexpr std::size_t kMaxPassword = 1024;

bool HoldsControl(const std::string& text) {
  // The cast matters where char is signed: the byte 0xC3 of a UTF-8 letter would be -61, below
  // 0x20, and pass for a control character.
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return true;
  return false;
}

// libpq wants PQfinish for a connection that failed too, so the owner calls it on every way out.
struct ConnectionEnd {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};

} // namespace

std::string CredentialsProblem(const std::string& user, const std::string& password) {
  if (user.empty()) return "Give your database user name.";
  if (password.empty()) return "Give your database password.";
  // The length is counted in bytes, as PostgreSQL counts it, so a name with accented letters
  // reaches the limit with fewer than 63 letters.
  if (user.size() > kMaxUser || HoldsControl(user)) return "That is no database user name.";
  if (password.size() > kMaxPassword || password.find('\0') != std::string::npos)
    return "That password is longer than any this server passes on.";
  return "";
}

std::string UrlAsUser(const std::string& base, const std::string& user, const std::string& password) {
  // A base that already has parameters is continued with '&': "…/db?a=1" becomes
  // "…/db?a=1&user=…", while "…/db" gets "?user=…".
  const char joint = base.find('?') == std::string::npos ? '?' : '&';
  return base + joint + "user=" + PercentEncoded(user) + "&password=" + PercentEncoded(password);
}

SignInResult SignInToPostgres(const std::string& base, const std::string& user, const std::string& password) {
  SignInResult result;
  const std::string url = UrlAsUser(base, user, password);
  // PQconnectdb waits until the attempt has ended. It returns an object even on failure, to read
  // the error from, and null only when memory runs out.
  std::unique_ptr<PGconn, ConnectionEnd> connection(PQconnectdb(url.c_str()));
  if (!connection || PQstatus(connection.get()) != CONNECTION_OK) {
    const std::string said = connection ? qor::EscapeControls(PQerrorMessage(connection.get())) : "out of memory";
    result.logged = qor::MaskPassword(said);
    // Whether the name or the password was wrong is the database's to keep: the person is told
    // the same in both cases, and the log has the database's words.
    const bool credentials =
        PQconnectionNeedsPassword(connection.get()) || said.find("authentication failed") != std::string::npos ||
        said.find("does not exist") != std::string::npos || said.find("no password supplied") != std::string::npos;
    result.badCredentials = credentials;
    result.refusal = credentials ? "The database refused this user name and password."
                                 : "The database cannot be reached now; try again later.";
    return result;
  }
  // True only when the server demanded a password and one was used. A connection that succeeded
  // without this proves nothing about who is signing in.
  if (!PQconnectionUsedPassword(connection.get())) {
    result.logged = "the database let " + qor::EscapeControls(user) +
                    " in without asking for a password (trust or peer authentication); have it ask for passwords "
                    "(scram-sha-256) on the connections zundrel serve makes";
    result.refusal = "This database lets users in without a password, so Zundrel Web signs nobody in to it; "
                     "ask its administrator to require passwords.";
    return result;
  }
  // This connection served only to check the password. It is closed before the repository opens
  // its own with the same URL.
  connection.reset();
  std::string error;
  std::optional<qor::RepositoryAddress> address = qor::ParseRepositoryUrl(url, ".", error);
  if (address) result.repository = qor::Repository::Open(*address, qor::Repository::OpenMode::Existing, error);
  // Reached with either the address or the opening refused, and `error` has the words of whichever
  // failed. `badCredentials` stays false, since the password was accepted and this is no failed
  // attempt to count.
  if (!result.repository) {
    result.logged = qor::MaskPassword(error);
    result.refusal = "You are signed in to the database, but it holds no repository this server can read: " +
                     qor::MaskPassword(error);
  }
  return result;
}

} // namespace zundrel::web
