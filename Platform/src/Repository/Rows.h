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

// ---- Orders and publications

/// The ids of an owner's child parameters as the store has them, in order.
std::vector<std::string> StoredOrder(Transaction& transaction, const std::string& root, const std::string& owner);

/// Writes an owner's new order, child by child.
void WriteOrder(Transaction& transaction, const std::string& root, const std::string& owner,
                const std::vector<std::string>& ids, std::int64_t revision);

/// Replaces the root's publications by `list` (as PublicationsText writes it).
void WritePublications(Transaction& transaction, const std::string& root, const json& list, std::int64_t revision);

/// The publications as the store has them, as PublicationsText writes them.
std::string CurrentPublications(Transaction& transaction, const std::string& root);

// ---- Revisions and their changes

/// Starts a revision: takes the product's row (and with it, on PostgreSQL, the right to commit to
/// it) and gives the number the new revision gets, 0 when the product is not there.
std::int64_t NextRevision(Transaction& transaction, const std::string& root, std::int64_t* publicationsVersion);

/// The row of a new revision: who made it, now, with which command.
void InsertRevision(Transaction& transaction, const std::string& root, std::int64_t revision, const std::string& author,
                    const std::string& command);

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

/// Makes `revision` the product's head and, on PostgreSQL, tells the listening sessions.
void FinishRevision(Transaction& transaction, const std::string& root, std::int64_t revision);

/// Who made revision `number` and when ("bob at 2026-...").
std::string WhoAndWhen(Transaction& transaction, const std::string& root, std::int64_t number);

} // namespace qor::repository
