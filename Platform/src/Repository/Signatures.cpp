// Signatures of revisions, versions and their states: the label and the login.
#include "Repository/Signatures.h"

#include "Platform/ShownText.h"

#include <pwd.h>
#include <unistd.h>

namespace qor {

std::string ProcessLogin() {
  // The effective user: the one the file's permissions judge, whatever $USER says. Looked up once:
  // each commit records it.
  static const std::string login = [] {
    if (const passwd* user = getpwuid(geteuid()); user && user->pw_name && *user->pw_name)
      return std::string(user->pw_name);
    return "uid " + std::to_string(geteuid());
  }();
  return login;
}

namespace repository {

std::string LoginOf(Repository::Store& store) {
  if (store.Kind() == StoreKind::Sqlite) return ProcessLogin();
  // Asked once a connection: the session's user is the one it connected as.
  std::string& login = store.KnownLogin();
  std::string ignored;
  if (login.empty())
    store.Run(
        "SELECT session_user", {}, [&](const SqlRow& row) { login = row.Text(0); }, ignored);
  return login;
}

std::optional<Signature> SignatureFor(Repository::Store& store, const std::string& given, std::string& error) {
  if (store.Kind() == StoreKind::Postgresql) {
    // The server writes the login as the author whatever is sent: a name that is another's is
    // refused rather than quietly replaced.
    const std::string login = LoginOf(store);
    if (!given.empty() && given != login) {
      error = "on PostgreSQL the author is the login that connects, never a name sent (--author " +
              EscapeControls(given) + " is refused; connect as that login instead, postgresql://NAME@HOST/DATABASE)";
      return std::nullopt;
    }
    return Signature{login, login};
  }
  const std::string author = given.empty() ? DefaultAuthor() : given;
  if (std::string problem = AuthorProblem(author); !problem.empty()) {
    error = problem;
    return std::nullopt;
  }
  return Signature{author, ProcessLogin()};
}

} // namespace repository

} // namespace qor
