// Repository and product addresses (URLs), and the authors of revisions.
#include "Platform/Repository.h"

#include "Platform/ShownText.h"
#include "Repository/PointAddress.h"
#include "Repository/UrlMask.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace qor {

// Only the prefix is tested, so true doesn't promise that ParseRepositoryUrl accepts the text:
// "sqlite:" alone passes here and fails there for want of a file.
bool IsRepositoryUrl(std::string_view text) {
  return text.starts_with("sqlite:") || text.starts_with("postgresql://") || text.starts_with("postgres://");
}

std::optional<RepositoryAddress> ParseRepositoryUrl(const std::string& url, const std::filesystem::path& base,
                                                    std::string& error) {
  RepositoryAddress address;
  // Checked before either form is read: a std::string can carry a NUL, but a C string ends at it,
  // so a C interface would get a shorter URL than the one checked here.
  if (url.find('\0') != std::string::npos) {
    error = MaskPassword(url) + ": a repository URL cannot hold a NUL byte";
    return std::nullopt;
  }
  if (url.starts_with("sqlite:")) {
    std::string path = url.substr(7);
    // "sqlite://PATH" is read as the URL form of an absolute or relative file name.
    if (path.starts_with("//")) path = path.substr(2);
    if (path.empty()) {
      error = url + ": no database file after sqlite:";
      return std::nullopt;
    }
    std::filesystem::path file(path);
    if (file.is_relative()) file = base / file;
    address.kind = StoreKind::Sqlite;
    // The URL is rebuilt from the normalized path, so "sqlite:x/../team.db" and "sqlite:team.db"
    // give the same address. Normalizing works on the text alone and follows no symbolic link.
    address.file = std::filesystem::absolute(file).lexically_normal();
    address.url = "sqlite:" + address.file.string();
    return address;
  }
  if (url.starts_with("postgresql://") || url.starts_with("postgres://")) {
    // Connecting would send the rest of the password as a host, a port or a database name.
    if (IsReadOtherwiseByLibpq(url)) {
      error = MaskPassword(url) +
              ": its password holds an unencoded '/' or '@', where libpq would end it (write them %2F and %40)";
      return std::nullopt;
    }
    address.kind = StoreKind::Postgresql;
    // Kept as written, password included, so whatever shows this URL has to mask it first, as
    // ShownAddress does.
    address.url = url;
    return address;
  }
  error = MaskPassword(url) + ": not a repository URL (write sqlite:PATH or postgresql://...)";
  return std::nullopt;
}

std::optional<ProductAddress> ParseProductUrl(const std::string& text, const std::filesystem::path& base,
                                              std::string& error) {
  // Has to come before the search for '#': the first one is taken as the separator, and one inside
  // the password would cut the URL there.
  if (HasHashInUserInformation(text)) {
    error = MaskPassword(text) + ": its password holds an unencoded '#', where the product's root would start "
                                 "(write it %23)";
    return std::nullopt;
  }
  const std::size_t hash = text.find('#');
  if (hash == std::string::npos || hash + 1 == text.size()) {
    error = MaskPassword(text) + ": no product root after the URL (write URL#ROOT, such as sqlite:team.db#Bracket)";
    return std::nullopt;
  }
  std::optional<RepositoryAddress> repository = ParseRepositoryUrl(text.substr(0, hash), base, error);
  if (!repository) return std::nullopt;
  ProductAddress address{*repository, {}, {}, 0};
  if (!ReadPoint(std::string_view(text).substr(hash + 1), address, error)) {
    error = MaskPassword(text) + ": " + error;
    return std::nullopt;
  }
  return address;
}

// Masks the password but leaves the root as it is; MakeBranch passes the result through
// EscapeControls before putting it in a message.
std::string ShownAddress(const ProductAddress& address) {
  return MaskPassword(address.repository.url) + "#" + address.root + PointSuffix(address);
}

// The account database, asked by real user id, comes before the environment, so USER counts only
// when the account has no entry or an empty name.
std::string DefaultAuthor() {
  if (const passwd* user = getpwuid(getuid()); user && user->pw_name && *user->pw_name) return user->pw_name;
  if (const char* user = std::getenv("USER"); user && *user) return user;
  return "unknown";
}

// An empty result means the name is acceptable. A refused name is quoted escaped, so its control
// characters don't reach the reader's terminal.
std::string AuthorProblem(std::string_view author) {
  if (author.empty()) return "an author's name cannot be empty";
  if (HoldsControls(author))
    return "an author's name cannot hold a control character (a line break, a tab or an escape): " +
           EscapeControls(author);
  return "";
}

} // namespace qor
