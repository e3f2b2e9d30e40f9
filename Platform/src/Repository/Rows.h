// What the repository's rows hold, and the reads and writes of rows that imports, loads, commits,
// refreshes and reverts share: entries and settings as texts, the order of an owner's children,
// publications, and the rows of a revision and of its changes.
#pragma once

#include "Repository/Transaction.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qor {
class ProductNode;
class ProductRoot;
struct ModelSettings;
} // namespace qor

namespace qor::repository {

using json = nlohmann::ordered_json;

/// The longest root a commit's notification names as it is; a longer one is named by its hash.
inline constexpr std::int64_t kLongestNotifiedRoot = 1000;
/// What a notification's root starts with when it is a hash ('/' is in no root id).
inline constexpr const char* kHashedRoot = "/md5/";

// The kinds of node rows.
inline constexpr const char* kObject = "object";
inline constexpr const char* kParameter = "parameter";
inline constexpr const char* kNavigation = "navigation";

// The kinds of change rows.
inline constexpr const char* kParameterChange = "parameter";
inline constexpr const char* kOrderChange = "order";
inline constexpr const char* kPublicationsChange = "publications";

/// The JSON on one line, as rows keep it.
std::string Dump(const json& value);

/// The time now, in UTC to the millisecond ("2026-01-31T12:00:00.000Z").
std::string NowText();

// ---- What rows hold

/// A node as its row keeps it: the model file entry of a parameter or navigation instance, or an
/// object's id and title, on one line and without the nodes it holds (each is a row of its own).
std::string StoredEntry(const ProductNode& node);

/// The model file's settings object, as the product's row keeps it.
std::string StoredSettings(const ModelSettings& settings);

bool IsNavigation(const ProductNode& node);

/// The ids of a path's children as a JSON list, for order changes.
std::string IdsText(const std::vector<std::string>& ids);

/// The root's publications as a JSON list of names and targets, for publication changes.
std::string PublicationsText(const ProductRoot& root);

/// The last id of a path.
std::string LeafOf(const std::string& path);

/// A line of a product: its root and the line's name ("" for the main line). Each line keeps its
/// own rows of nodes and publications, keyed by both.
struct LineKey {
  std::string root;
  std::string line;
};

// ---- Orders and publications

/// The ids of an owner's child parameters as the line has them, in order.
std::vector<std::string> StoredOrder(Transaction& transaction, const LineKey& key, const std::string& owner);

/// Writes an owner's new order, child by child.
void WriteOrder(Transaction& transaction, const LineKey& key, const std::string& owner,
                const std::vector<std::string>& ids, std::int64_t revision);

/// Replaces the line's publications by `list` (as PublicationsText writes it).
void WritePublications(Transaction& transaction, const LineKey& key, const json& list, std::int64_t revision);

/// The publications as the line has them, as PublicationsText writes them.
std::string CurrentPublications(Transaction& transaction, const LineKey& key);

/// Writes a parameter's or navigation instance's entry on the line, as changed by `revision`.
void WriteEntry(Transaction& transaction, const LineKey& key, const std::string& path, const std::string& entry,
                std::int64_t revision);

// ---- Revisions and their changes

/// What a line is before a revision is added to it.
struct LineHead {
  /// Its newest revision (the one its branch starts from, before its first).
  std::int64_t head = 0;
  /// The revision that last changed its publications.
  std::int64_t publicationsVersion = 0;
};

/// Starts a revision of a line: takes the product's row (and with it, on PostgreSQL, the right to
/// number a revision of it) and gives the number the new revision gets, 0 (the transaction failed)
/// when the product or the line is not there. `head`, when given, gets the line as it is.
std::int64_t NextRevision(Transaction& transaction, const LineKey& key, LineHead* head = nullptr);

/// Who signs a revision (Signatures.h) and what it is.
struct RevisionRow {
  std::string author;
  std::string login;
  std::string command;
  /// The revision before it on its line; 0 for the import.
  std::int64_t parent = 0;
  /// The source revision a merge brought in; 0 for any other.
  std::int64_t merged = 0;
  std::string message;
};

/// The row of a new revision of a line: who made it, now, with which command, after which.
void InsertRevision(Transaction& transaction, const LineKey& key, std::int64_t revision, const RevisionRow& row);

/// The change rows of one revision, numbered in the order they are added.
class ChangeRows {
public:
  ChangeRows(Transaction& transaction, const std::string& root, std::int64_t revision)
      : _transaction(transaction), _root(root), _revision(revision) {}

  void Add(std::string_view kind, const std::string& path, const std::string& before, const std::string& after);

private:
  Transaction& _transaction;
  const std::string& _root;
  std::int64_t _revision;
  std::int64_t _seq = 0;
};

/// Makes `revision` the line's head and the product's last and, on PostgreSQL, tells the listening
/// sessions.
void FinishRevision(Transaction& transaction, const LineKey& key, std::int64_t revision);

/// Who made revision `number` and when ("bob at 2026-...").
std::string WhoAndWhen(Transaction& transaction, const std::string& root, std::int64_t number);

} // namespace qor::repository
