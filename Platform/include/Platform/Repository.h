// Products kept in a database with every change: the repository a session opens a product from and
// commits each command to, as one revision with its author, time, command and writes.
// Two stores behind one interface: SQLite (a file, no server) and PostgreSQL (a team's server).
#pragma once

#include "Framework/QORTypes.h"
#include "Platform/ProductChanges.h"
#include "Platform/ProductMerge.h"
#include "Platform/RepositoryLines.h"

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
class ProductState;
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

/// A product in a repository, and which of its states: `URL#ROOT` its main line, `URL#ROOT@NAME` a
/// branch or a version, `URL#ROOT@N` revision N.
struct ProductAddress {
  RepositoryAddress repository;
  std::string root;
  /// A branch's or a version's name; "" for the main line (and for a revision).
  std::string name;
  /// The revision `@N` names; 0 when the address names a line or a version.
  std::int64_t revision = 0;

  /// True when it names the main line.
  bool NamesMainLine() const { return name.empty() && revision == 0; }
};

/// True when `text` starts as a repository URL does ("sqlite:", "postgresql://", "postgres://"),
/// whether or not the rest of it is right.
QOR_PLATFORM_API bool IsRepositoryUrl(std::string_view text);
/// Reads a repository URL: `sqlite:PATH` (a relative PATH from `base`) or a libpq connection URI
/// (`postgresql://...`, `postgres://...`). Null with `error` set (the URL masked) when it is none.
QOR_PLATFORM_API std::optional<RepositoryAddress>
ParseRepositoryUrl(const std::string& url, const std::filesystem::path& base, std::string& error);
/// Reads `URL#ROOT`, `URL#ROOT@NAME` or `URL#ROOT@N` (the first `#` ends the URL; the last `@` after
/// it starts the name, all digits naming a revision); a missing or empty root, or a name that
/// cannot name a branch or version, is an error.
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
/// Why `name` cannot name a branch or a version ("" when it can): empty, all digits (that names a
/// revision), holding an '@' or a control character, or longer than 200 bytes.
QOR_PLATFORM_API std::string PointNameProblem(std::string_view name);
/// `URL#ROOT`, with `@NAME` or `@N` when the address names one, as messages show it (password
/// masked); a root that holds an '@' ends with one for its main line, so that it reads back.
QOR_PLATFORM_API std::string ShownAddress(const ProductAddress& address);

/// The user name of the process (the login name, else $USER, else "unknown"): the author of
/// revisions on SQLite when none is given.
QOR_PLATFORM_API std::string DefaultAuthor();
/// The login name of the process's user (its effective user id; "uid N" when the system names none),
/// which SQLite records beside each author's label.
QOR_PLATFORM_API std::string ProcessLogin();
/// Why `author` cannot sign revisions ("" when it can): empty, or holding a control character (a
/// line break or an escape sequence would forge lines where history is printed).
QOR_PLATFORM_API std::string AuthorProblem(std::string_view author);

struct RevisionInfo {
  std::int64_t number = 0;
  /// On PostgreSQL the login that committed it; on SQLite the label given (--author), which no one
  /// checked, with the process's login in `login`.
  std::string author;
  /// UTC, ISO 8601 with milliseconds ("2026-12-25T10:31:02.125Z").
  std::string time;
  std::string command;
  /// The line it is on ("" for the main line).
  std::string line;
  /// The revision before it on its line, or the one its branch starts from (0 for the import).
  std::int64_t parent = 0;
  /// The source revision a merge brought in (0 for any other revision).
  std::int64_t merged = 0;
  std::string login;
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
  /// "recomputed (from Length)" when a formula's recompute wrote the parameter in that revision
  /// (naming what the recompute came from); "" otherwise.
  std::string cause;
  /// For a merge: the revision of the source that made the change it brought in.
  std::optional<RevisionInfo> from;
};

/// Who commits, and what.
struct CommitInfo {
  /// SQLite: the label history shows (DefaultAuthor when empty). PostgreSQL: empty (or the login
  /// itself), for the server records the login; any other name is refused.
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
    /// What the session holds is a version or a revision, which never changes; `message` says how
    /// to branch it.
    ReadOnly,
  };
  Result result = Result::Failed;
  std::int64_t revision = 0;
  std::string message;
  bool Committed() const { return result == Result::Committed; }
};

/// What a merge did, or why it wrote nothing.
struct LineMergeOutcome {
  /// Committed: `revision` the merge revision, 0 when the source brought nothing the target lacks.
  /// Refused: conflicts are left (`merge.conflicts`, each with who changed it on each side and when),
  /// or the store refused. ReadOnly: the target is a version or a revision. Failed: the store failed.
  CommitOutcome commit;
  MergeOutcome merge;
  /// The newest revision both sides come from, and the source's revision merged.
  std::int64_t ancestor = 0;
  std::int64_t source = 0;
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
  /// `URL#ROOT`, `URL#ROOT@NAME` or `URL#ROOT@N`, password masked.
  std::string Shown() const;
  /// The last revision this session read or committed (of its line; a version's or revision's own).
  std::int64_t Revision() const { return _revision; }
  Repository& Store() const { return *_repository; }
  /// What the session holds: the main line, a branch, a version or a revision.
  const ProductPoint& Point() const { return _point; }
  /// A version or a revision: every commit is refused (CommitOutcome::Result::ReadOnly).
  bool ReadOnly() const { return _point.ReadOnly(); }
  /// Why a command cannot change what the session holds, and how to branch it ("" when it can):
  /// "sqlite:/home/alice/team.db#Bracket@v1 is version v1 (revision 7), which never changes; to
  /// edit it, branch it: zundrel branch sqlite:/home/alice/team.db#Bracket@v1 NEW".
  std::string ReadOnlyReason() const;
  /// The newest revision of the session's line as the store has it now (its own for a version or
  /// a revision), for sessions that ask instead of listening; 0 with `error` set on failure.
  std::int64_t StoredHead(std::string& error) const;

  /// Commits what `change` changed in `product` (which this hold was opened with) as one
  /// revision: all of it or nothing. An empty change commits nothing (Committed, revision 0).
  /// Refused when another session changed since this one read it a parameter, an order or the
  /// publications that the change would overwrite; the repository is then untouched and the
  /// caller puts its session back (ProductChange::Undo).
  CommitOutcome Commit(const Product& product, const ProductChange& change, const CommitInfo& info);
  /// Commits as Commit does; when the only parts another session changed since are values that
  /// formulas recomputed in this change (two sessions changing two inputs of one formula), brings
  /// in what was committed since (Refresh), recomputes those formulas on it and commits the whole
  /// as one revision, so that a stored result always follows from the stored inputs. `change`
  /// then holds all the commit made of the session, the second recompute included.
  CommitOutcome CommitRecomputing(Product& product, ProductChange& change, CommitInfo info);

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
  /// Commit; with `recomputedSince`, values only recomputed that another session changed since
  /// are no conflict but listed there, and the commit is refused with nothing written.
  CommitOutcome Commit(const Product& product, const ProductChange& change, const CommitInfo& info,
                       std::vector<std::string>* recomputedSince);
  RepositoryProduct(std::shared_ptr<Repository> repository, ProductAddress address);

  std::shared_ptr<Repository> _repository;
  ProductAddress _address;
  ProductPoint _point;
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
  /// Makes schema 2 in a database that holds nothing (`zundrel init`): on PostgreSQL, as the
  /// database's owner, also the roles zundrel_reader, zundrel_editor and zundrel_releaser where the
  /// cluster lacks them, their grants, row-level security and the triggers that keep history
  /// append-only and stamp every author from the login; a missing SQLite file is made. A database
  /// that holds anything is refused and left unchanged.
  static bool Initialize(const RepositoryAddress& address, std::string& error);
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

  /// Who this connection commits as: on PostgreSQL the login (session_user), which the server
  /// records as every author; on SQLite the process's login, recorded beside each author's label.
  std::string Login();

  /// Puts `product` in the repository as revision 1 ("import") of a new product named by its root
  /// id, its main line; a product of that root already there is refused. All or nothing. `author`
  /// as in CommitInfo.
  bool Import(const Product& product, const std::string& author, std::string& error);
  /// The root ids of the products kept here, sorted.
  std::vector<std::string> Roots(std::string& error);
  /// What `address` (of this repository) names: the main line, a branch, a version or a revision.
  /// Null with `error` set when the product or the name is not there.
  std::optional<ProductPoint> Resolve(const ProductAddress& address, std::string& error);
  /// Reads the product `root` as its main line has it now. Null with `error` set when there is
  /// none or the store fails; `progress`, when given, follows the load and may cancel it.
  std::unique_ptr<Product> Load(const std::string& root, std::unique_ptr<RepositoryProduct>& hold, std::string& error,
                                WorkProgress* progress = nullptr);
  /// Reads what `address` names: a line's head, which the hold commits to, or a version or a
  /// revision, whose hold refuses every commit (ReadOnly).
  std::unique_ptr<Product> Load(const ProductAddress& address, std::unique_ptr<RepositoryProduct>& hold,
                                std::string& error, WorkProgress* progress = nullptr);
  /// The state of what `address` names, read from the rows without loading a product: a line's
  /// rows; a revision's, its line's rows with what changed on the line since put back.
  std::optional<ProductState> ReadState(const ProductAddress& address, std::string& error);

  /// The revisions of the main line that changed the parameter at `path`, oldest first, each with
  /// its fields.
  std::vector<ParameterRevision> History(const std::string& root, const std::string& path, std::string& error);
  /// The same along the line `address` names back to the import (through the revisions a branch
  /// starts from): a merge's change with the source revision it came from.
  std::vector<ParameterRevision> History(const ProductAddress& address, const std::string& path, std::string& error);
  /// The revision `number` of `root`; null when there is none.
  std::optional<RevisionInfo> Revision(const std::string& root, std::int64_t number, std::string& error);
  /// The newest revision of `root`'s main line (0 when there is no such product).
  std::int64_t Head(const std::string& root, std::string& error);
  /// Applies the inverse of revision `number` as a new revision ("revert N") of the main line:
  /// each parameter, order and publication list it changed goes back to what it was before it.
  /// Refused (and nothing written) when one of them changed again since, naming it, who and when.
  CommitOutcome Revert(const std::string& root, std::int64_t number, const std::string& author);
  /// The same on the line `address` names; a revision not in the line's history is refused.
  CommitOutcome Revert(const ProductAddress& address, std::int64_t number, const std::string& author);

  /// The main line and the branches of `root`, the main line first, then by name.
  std::vector<LineInfo> Lines(const std::string& root, std::string& error);
  /// The versions of `root` by name, each with its states.
  std::vector<VersionInfo> Versions(const std::string& root, std::string& error);
  /// Names the revision `address` names (a line's head, most often) as the version `name`, in
  /// work; `revision` of the outcome is the one named.
  CommitOutcome MakeVersion(const ProductAddress& address, const std::string& name, const std::string& message,
                            const std::string& author);
  /// Starts the branch `name` from what `address` names (a line's head, a version or a revision),
  /// with that state as its rows; `revision` of the outcome is the one it starts from.
  CommitOutcome MakeBranch(const ProductAddress& address, const std::string& name, const std::string& author);
  /// Moves the version `address` names to `state` (in work to released or obsolete, released to
  /// obsolete); recorded with who and when. On PostgreSQL only a releaser may.
  CommitOutcome MoveVersion(const ProductAddress& address, VersionState state, const std::string& author);
  /// Merges what `source` names into the line `into` ("" for the main line) field by field against
  /// their newest common revision, as one revision of the target with both parents. With conflicts
  /// that `resolutions` leave, nothing is written (Refused) and they are listed with who changed
  /// each side and when.
  LineMergeOutcome Merge(const ProductAddress& source, const std::string& into,
                         const std::vector<MergeResolution>& resolutions, const std::string& author);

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
