// What the repository's rows hold, and the reads and writes of rows that its work shares.
#include "Repository/Rows.h"

#include "ModelFile/ModelFileWriter.h"
#include "Platform/ShownText.h"
#include "Product/NavigationInstance.h"
#include "Product/ProductData.h"

#include <chrono>
#include <ctime>

namespace qor::repository {

std::string Dump(const json& value) {
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string NowText() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  char text[96];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(milliseconds));
  return text;
}

std::string StoredEntry(const ProductNode& node) {
  return NodeText(node, modelfile::JsonLayout::Compact, HeldNodes::Apart);
}

std::string StoredSettings(const ModelSettings& settings) {
  return SettingsText(settings, modelfile::JsonLayout::Compact);
}

bool IsNavigation(const ProductNode& node) {
  return dynamic_cast<const NavigationInstance*>(&node) != nullptr;
}

/// The ids of a path's children as a JSON list, for order changes.
std::string IdsText(const std::vector<std::string>& ids) {
  return Dump(json(ids));
}

std::string PublicationsText(const ProductRoot& root) {
  json list = json::array();
  for (const QORHandle<ParameterPort>& port : root.Ports())
    list.push_back({{"name", port->Id()}, {"target", port->Target() ? port->Target()->Path() : std::string()}});
  return Dump(list);
}

std::string LeafOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// The ids of an owner's child parameters as the store has them, in order.
std::vector<std::string> StoredOrder(Transaction& transaction, const std::string& root, const std::string& owner) {
  std::vector<std::string> ids;
  transaction.Run("SELECT path FROM nodes WHERE root = $1 AND owner = $2 AND kind <> $3 ORDER BY place",
                  {root, owner, std::string(kObject)},
                  [&](const SqlRow& row) { ids.push_back(LeafOf(std::string(row.Text(0)))); });
  return ids;
}

/// Writes an owner's new order, child by child.
void WriteOrder(Transaction& transaction, const std::string& root, const std::string& owner,
                const std::vector<std::string>& ids, std::int64_t revision) {
  std::int64_t place = 0;
  for (const std::string& id : ids)
    transaction.Run("UPDATE nodes SET place = $3 WHERE root = $1 AND path = $2", {root, owner + "/" + id, place++});
  transaction.Run("UPDATE nodes SET order_version = $3 WHERE root = $1 AND path = $2", {root, owner, revision});
}

void WritePublications(Transaction& transaction, const std::string& root, const json& list, std::int64_t revision) {
  transaction.Run("DELETE FROM publications WHERE root = $1", {root});
  std::int64_t place = 0;
  for (const json& publication : list) {
    transaction.Run(
        "INSERT INTO publications (root, place, name, target) VALUES ($1, $2, $3, $4)",
        {root, place++, publication.value("name", std::string()), publication.value("target", std::string())});
  }
  transaction.Run("UPDATE products SET publications_version = $2 WHERE root = $1", {root, revision});
}

std::string CurrentPublications(Transaction& transaction, const std::string& root) {
  json list = json::array();
  transaction.Run("SELECT name, target FROM publications WHERE root = $1 ORDER BY place", {root},
                  [&](const SqlRow& row) {
                    list.push_back({{"name", std::string(row.Text(0))}, {"target", std::string(row.Text(1))}});
                  });
  return Dump(list);
}

std::int64_t NextRevision(Transaction& transaction, const std::string& root, std::int64_t* publicationsVersion) {
  std::int64_t head = 0;
  std::int64_t publications = 0;
  const char* sql = transaction.Store().Kind() == StoreKind::Postgresql
                        ? "SELECT head, publications_version FROM products WHERE root = $1 FOR UPDATE"
                        : "SELECT head, publications_version FROM products WHERE root = $1";
  transaction.Run(sql, {root}, [&](const SqlRow& row) {
    head = row.Integer(0);
    publications = row.Integer(1);
  });
  if (publicationsVersion) *publicationsVersion = publications;
  if (transaction.Ok() && head == 0) transaction.Fail("the product " + root + " is not there any more");
  return head == 0 ? 0 : head + 1;
}

void InsertRevision(Transaction& transaction, const std::string& root, std::int64_t revision, const std::string& author,
                    const std::string& command) {
  transaction.Run("INSERT INTO revisions (root, revision, author, committed_at, command) VALUES ($1, $2, $3, $4, $5)",
                  {root, revision, author, NowText(), command});
}

void ChangeRows::Add(std::string_view kind, const std::string& path, const std::string& before,
                     const std::string& after) {
  _transaction.Run("INSERT INTO changes (root, revision, seq, kind, path, old_state, new_state) "
                   "VALUES ($1, $2, $3, $4, $5, $6, $7)",
                   {_root, _revision, _seq++, std::string(kind), path, before, after});
}

void FinishRevision(Transaction& transaction, const std::string& root, std::int64_t revision) {
  transaction.Run("UPDATE products SET head = $2 WHERE root = $1", {root, revision});
  // "ROOT\nREVISION"; a root too long for a notification's payload (8000 bytes) goes by its hash.
  if (transaction.Store().Kind() == StoreKind::Postgresql)
    transaction.Run("SELECT pg_notify('zundrel_revisions', CASE WHEN octet_length($1::text) <= $3::integer "
                    "THEN $1::text ELSE $4::text || md5($1::text) END || E'\\n' || $2::text)",
                    {root, std::to_string(revision), kLongestNotifiedRoot, std::string(kHashedRoot)});
}

/// Who made revision `number` and when ("bob at 2026-...").
std::string WhoAndWhen(Transaction& transaction, const std::string& root, std::int64_t number) {
  struct {
    std::string author;
    std::string time;
  } found;
  transaction.Run("SELECT author, committed_at FROM revisions WHERE root = $1 AND revision = $2", {root, number},
                  [&](const SqlRow& row) {
                    found.author = row.Text(0);
                    found.time = row.Text(1);
                  });
  return EscapeControls(found.author) + " at " + found.time + " (revision " + std::to_string(number) + ")";
}

} // namespace qor::repository
