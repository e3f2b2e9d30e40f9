// Products kept in a database with every change: the repository a session opens a product from and
// commits each command to, as one revision with its author, time, command and writes.
// Two stores behind one interface: SQLite (a file, no server) and PostgreSQL (a team's server).
#pragma once

#include "Framework/QORTypes.h"
#include "Platform/ProductChanges.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qor {

class ConfinedFolder;
class Product;
class WorkProgress;
struct Fact;

enum class StoreKind { Sqlite, Postgresql };

/// Where a repository is.
struct RepositoryAddress {
  StoreKind kind = StoreKind::Sqlite;
  /// The URL as it names the repository ("sqlite:" and the absolute file, or the PostgreSQL URI
  /// as written). It may hold a password: show it through MaskPassword only.
  std::string url;
  /// SQLite: the database file, absolute.
  std::filesystem::path file;
};

/// A product in a repository: the repository and the product's root id (`URL#ROOT`).
struct ProductAddress {
  RepositoryAddress repository;
  std::string root;
};

/// True when `text` starts as a repository URL does ("sqlite:", "postgresql://", "postgres://"),
/// whether or not the rest of it is right.
QOR_PLATFORM_API bool IsRepositoryUrl(std::string_view text);
/// Reads a repository URL: `sqlite:PATH` (a relative PATH from `base`) or a libpq connection URI
/// (`postgresql://...`, `postgres://...`). Null with `error` set (the URL masked) when it is none.
QOR_PLATFORM_API std::optional<RepositoryAddress>
ParseRepositoryUrl(const std::string& url, const std::filesystem::path& base, std::string& error);
/// Reads `URL#ROOT` (the first `#` ends the URL); a missing or empty root is an error.
QOR_PLATFORM_API std::optional<ProductAddress> ParseProductUrl(const std::string& text,
                                                               const std::filesystem::path& base, std::string& error);
/// `text` with every password of a URL or connection string replaced by "***", for every message,
/// title and transcript that shows one. Each PostgreSQL URL is read as libpq reads it
/// (PQconninfoParse): the user information's password, and `password` and `sslpassword`
/// parameters however their keys are encoded; a URL that libpq would split elsewhere than it reads
/// (an unencoded '/' or '@' in the password) is masked from "://" to its last '@', and one whose
/// secret would still show is masked whole after "://".
QOR_PLATFORM_API std::string MaskPassword(std::string_view text);
/// True when `text` holds a password that MaskPassword masks.
QOR_PLATFORM_API bool HoldsPassword(std::string_view text);
/// `URL#ROOT` as messages show it (password masked).
QOR_PLATFORM_API std::string ShownAddress(const ProductAddress& address);

/// The user name of the process (the login name, else $USER, else "unknown"): the author of
/// revisions when none is given.
QOR_PLATFORM_API std::string DefaultAuthor();
/// Why `author` cannot sign revisions ("" when it can): empty, or holding a control character (a
/// line break or an escape sequence would forge lines where history is printed).
QOR_PLATFORM_API std::string AuthorProblem(std::string_view author);

struct RevisionInfo {
  std::int64_t number = 0;
  std::string author;
  /// UTC, ISO 8601 with milliseconds ("2026-12-25T10:31:02.125Z").
  std::string time;
  std::string command;
};

/// One field of a parameter's model file entry that a revision changed, as JSON texts ("none"
/// when the field was or became absent).
struct FieldChange {
  std::string field;
  std::string before;
  std::string after;
};

/// What a revision did to one parameter.
struct ParameterRevision {
  RevisionInfo revision;
  std::vector<FieldChange> fields;
};

/// Who commits, and what.
struct CommitInfo {
  std::string author;
  /// The command's name ("QORPLMParmEditCmd", "reorder", "undo ...").
  std::string command;
  /// The write records the command made (Write facts), kept with the revision.
  std::vector<Fact> writes;
  /// What the user did, as messages name it ("Edit Length"); the command's name when empty.
  std::string action;
};

struct CommitOutcome {
  enum class Result {
    Committed,
    /// Another session changed what this commit would overwrite; `message` names the parameter
    /// (or order, or the publications), who changed it and when.
    Refused,
    /// The store failed (gone, full, locked for too long); nothing was written.
    Failed,
  };
  Result result = Result::Failed;
  std::int64_t revision = 0;
  std::string message;
  bool Committed() const { return result == Result::Committed; }
};

class Repository;

/// A session's hold on a product of a repository: what it read (the version of each parameter,
/// of each owner's order and of the publications) so that a commit can tell what another session
/// changed since. The product itself belongs to the session.
class QOR_PLATFORM_API RepositoryProduct {
public:
  ~RepositoryProduct();
  RepositoryProduct(const RepositoryProduct&) = delete;
  RepositoryProduct& operator=(const RepositoryProduct&) = delete;

  const ProductAddress& Address() const { return _address; }
  /// `URL#ROOT`, password masked.
  std::string Shown() const;
  /// The last revision this session read or committed.
  std::int64_t Revision() const { return _revision; }
  Repository& Store() const { return *_repository; }

  /// Commits what `change` changed in `product` (which this hold was opened with) as one
  /// revision: all of it or nothing. An empty change commits nothing (Committed, revision 0).
  /// Refused when another session changed since this one read it a parameter, an order or the
  /// publications that the change would overwrite; the repository is then untouched and the
  /// caller puts its session back (ProductChange::Undo).
  CommitOutcome Commit(const Product& product, const ProductChange& change, const CommitInfo& info);

  /// Why `action` ("undo Edit Length") may not put back the parts of a change that another session
  /// changed since (`drift`, see ProductChange::DriftFrom), in the words of a revert's refusal:
  /// "cannot undo Edit Length on URL#ROOT: Bracket/Length was changed again by alice at ...
  /// (revision 3); revert that revision first". Names the first such part.
  std::string DescribeDrift(const Product& product, const ProductChange::Drift& drift, const std::string& action) const;

  /// Brings into `product` what other sessions committed since this one read it (parameters,
  /// orders, publications), as states put in place (no writer runs); gives what changed, so that a
  /// view refreshes only that. A failure leaves the product as it was and sets `error`.
  ProductChange Refresh(Product& product, std::string& error);

private:
  friend class Repository;
  RepositoryProduct(std::shared_ptr<Repository> repository, ProductAddress address);

  std::shared_ptr<Repository> _repository;
  ProductAddress _address;
  std::int64_t _revision = 0;
  std::int64_t _publicationsVersion = 0;
  std::unordered_map<std::string, std::int64_t> _parameterVersions;
  std::unordered_map<std::string, std::int64_t> _orderVersions;
};

/// A connection to a repository. One per session (or per program); not shared between threads.
class QOR_PLATFORM_API Repository : public std::enable_shared_from_this<Repository> {
public:
  enum class OpenMode {
    /// The repository must exist; opening it writes nothing (a SQLite file the user may not
    /// write is read as it is).
    Existing,
    /// For an import: a missing SQLite file is created, and the schema made in a database that
    /// holds nothing yet.
    Create,
  };
  /// Connects; null with `error` naming the URL (password masked) and why. A database of another
  /// program, or of another schema version, is refused and left unchanged. With `beneath`, a
  /// SQLite file is found beneath that folder and opened through its descriptor (links that leave
  /// it, hard links and special files refused).
  static std::shared_ptr<Repository> Open(const RepositoryAddress& address, OpenMode mode, std::string& error,
                                          const ConfinedFolder* beneath = nullptr);
  ~Repository();
  Repository(const Repository&) = delete;
  Repository& operator=(const Repository&) = delete;

  const RepositoryAddress& Address() const { return _address; }
  /// The URL, password masked.
  std::string Shown() const;

  /// Puts `product` in the repository as revision 1 ("import") of a new product named by its root
  /// id; a product of that root already there is refused. All or nothing.
  bool Import(const Product& product, const std::string& author, std::string& error);
  /// The root ids of the products kept here, sorted.
  std::vector<std::string> Roots(std::string& error);
  /// Reads the product `root` as it is now. Null with `error` set when there is none or the store
  /// fails; `progress`, when given, follows the load and may cancel it.
  std::unique_ptr<Product> Load(const std::string& root, std::unique_ptr<RepositoryProduct>& hold, std::string& error,
                                WorkProgress* progress = nullptr);
  /// The revisions that changed the parameter at `path`, oldest first, each with its fields.
  std::vector<ParameterRevision> History(const std::string& root, const std::string& path, std::string& error);
  /// The revision `number` of `root`; null when there is none.
  std::optional<RevisionInfo> Revision(const std::string& root, std::int64_t number, std::string& error);
  /// The newest revision of `root` (0 when there is no such product).
  std::int64_t Head(const std::string& root, std::string& error);
  /// Applies the inverse of revision `number` as a new revision ("revert N"): each parameter,
  /// order and publication list it changed goes back to what it was before it. Refused (and
  /// nothing written) when one of them changed again since, naming it, who and when.
  CommitOutcome Revert(const std::string& root, std::int64_t number, const std::string& author);

  /// Makes this connection hear of commits from other connections (PostgreSQL: LISTEN). False
  /// where the store cannot tell (SQLite: sessions ask with Head instead).
  bool Listen(std::string& error);
  /// The socket to wait on for notifications, -1 when none.
  int NotificationSocket() const;
  /// The roots and revisions committed elsewhere that this connection heard of since the last call.
  std::vector<std::pair<std::string, std::int64_t>> TakeNotifications();

  /// Called before each statement of a commit, revert or import runs, with its number from 1
  /// (after the last, with one more): lets a test stop the process at any step of a commit.
  void SetStatementHook(std::function<void(int step)> hook);

  class Store;
  /// The store behind the connection (its type is internal).
  Store& Statements() const { return *_store; }

private:
  Repository(RepositoryAddress address, std::unique_ptr<Store> store);
  friend class RepositoryProduct;
  RepositoryAddress _address;
  std::unique_ptr<Store> _store;
};

} // namespace qor
