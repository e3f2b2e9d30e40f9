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
  // Bytes that are not valid UTF-8 are replaced, where the default would throw. The ordered JSON
  // type keeps keys as they were inserted, so equal values built the same way give equal texts,
  // which reverts compare.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

std::string NowText() {
  const auto now = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  // The count since the epoch modulo 1000 leaves the part of a second that time_t drops. Fields
  // are padded to a fixed width, so that these texts sort in the order of time.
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
  // A port without a target is kept with an empty one. Keys go in as name, then target, just as in
  // CurrentPublications; another order would make equal lists differ as texts.
  for (const QORHandle<ParameterPort>& port : root.Ports())
    list.push_back({{"name", port->Id()}, {"target", port->Target() ? port->Target()->Path() : std::string()}});
  return Dump(list);
}

std::string LeafOf(const std::string& path) {
  // "a/b/c" gives "c"; a path without a slash is its own leaf.
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::vector<std::string> StoredOrder(Transaction& transaction, const LineKey& key, const std::string& owner) {
  std::vector<std::string> ids;
  // Child objects are left out, while parameters and navigation instances share one order. Full
  // paths are cut to their last id, the form WriteOrder joins to the owner again.
  transaction.Run("SELECT path FROM nodes WHERE root = $1 AND line = $2 AND owner = $3 AND kind <> $4 ORDER BY place",
                  {key.root, key.line, owner, std::string(kObject)},
                  [&](const SqlRow& row) { ids.push_back(LeafOf(std::string(row.Text(0)))); });
  return ids;
}

void WriteOrder(Transaction& transaction, const LineKey& key, const std::string& owner,
                const std::vector<std::string>& ids, std::int64_t revision) {
  // Places count from 0 in the order of `ids`. A child not listed keeps the place it had, and an
  // id without a row updates nothing.
  std::int64_t place = 0;
  for (const std::string& id : ids)
    transaction.Run("UPDATE nodes SET place = $4 WHERE root = $1 AND line = $2 AND path = $3",
                    {key.root, key.line, owner + "/" + id, place++});
  // The stamp goes on the owner's row, not the children's; FindLaterChange reads it to name who
  // last changed the order.
  transaction.Run("UPDATE nodes SET order_version = $4 WHERE root = $1 AND line = $2 AND path = $3",
                  {key.root, key.line, owner, revision});
}

void WritePublications(Transaction& transaction, const LineKey& key, const json& list, std::int64_t revision) {
  // The old rows go first, since the list is replaced whole and its places start again from 0.
  transaction.Run("DELETE FROM publications WHERE root = $1 AND line = $2", {key.root, key.line});
  std::int64_t place = 0;
  for (const json& publication : list) {
    transaction.Run("INSERT INTO publications (root, line, place, name, target) VALUES ($1, $2, $3, $4, $5)",
                    {key.root, key.line, place++, publication.value("name", std::string()),
                     publication.value("target", std::string())});
  }
  // Kept on the line because the publications have no row of their own for the list; NextRevision
  // hands it on in LineHead.
  transaction.Run("UPDATE lines SET publications_version = $3 WHERE root = $1 AND name = $2",
                  {key.root, key.line, revision});
}

std::string CurrentPublications(Transaction& transaction, const LineKey& key) {
  json list = json::array();
  transaction.Run("SELECT name, target FROM publications WHERE root = $1 AND line = $2 ORDER BY place",
                  {key.root, key.line}, [&](const SqlRow& row) {
                    list.push_back({{"name", std::string(row.Text(0))}, {"target", std::string(row.Text(1))}});
                  });
  return Dump(list);
}

void WriteEntry(Transaction& transaction, const LineKey& key, const std::string& path, const std::string& entry,
                std::int64_t revision) {
  // Sets text and version together, so that the version always names the revision that wrote the
  // text. A path without a row on this line changes nothing.
  transaction.Send("UPDATE nodes SET entry = $4, version = $5 WHERE root = $1 AND line = $2 AND path = $3",
                   {key.root, key.line, path, entry, revision});
}

std::int64_t NextRevision(Transaction& transaction, const LineKey& key, LineHead* head) {
  // Stays 0 when the product has no row, which the check below turns into a failure; the import is
  // revision 1, so no product has 0 as its last.
  std::int64_t last = 0;
  // Revision numbers are the product's, across its lines: its row is the one commits take turns on.
  const char* sql = transaction.Store().Kind() == StoreKind::Postgresql
                        ? "SELECT last_revision FROM products WHERE root = $1 FOR UPDATE"
                        : "SELECT last_revision FROM products WHERE root = $1";
  // The line is read by a statement of its own, after the lock: its snapshot is taken then, and
  // holds what the commit that held the lock last wrote. Both travel together.
  transaction.Send(sql, {key.root}, [&](const SqlRow& row) { last = row.Integer(0); });
  LineHead found;
  transaction.Run("SELECT head, publications_version FROM lines WHERE root = $1 AND name = $2", {key.root, key.line},
                  [&](const SqlRow& row) {
                    found = {row.Integer(0), row.Integer(1)};
                  });
  if (transaction.Ok() && last == 0) transaction.Fail("the product " + key.root + " is not there any more");
  if (transaction.Ok() && found.head == 0)
    transaction.Fail("the product " + key.root + " has no branch " + EscapeControls(key.line) + " any more");
  // Filled in even when the transaction has failed, with zeros for a line that was not found;
  // check Ok() before trusting it.
  if (head) *head = found;
  // One more than the product's last, not the line's: with a branch's head at 5 and the product's
  // last at 7, the branch's next revision is 8 and its parent 5. Nothing is stored until
  // FinishRevision.
  return transaction.Ok() ? last + 1 : 0;
}

void InsertRevision(Transaction& transaction, const LineKey& key, std::int64_t revision, const RevisionRow& row) {
  // "None" is 0 in the code but NULL in the row; RevisionGraph::Read turns it back into 0.
  auto optional = [](std::int64_t number) { return number > 0 ? SqlValue(number) : SqlValue(nullptr); };
  transaction.Send("INSERT INTO revisions (root, revision, line, parent, merged, author, login, committed_at, command, "
                   "message) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10)",
                   {key.root, revision, key.line, optional(row.parent), optional(row.merged), row.author, row.login,
                    NowText(), row.command, row.message});
}

void ChangeRows::Add(std::string_view kind, const std::string& path, const std::string& before,
                     const std::string& after) {
  // The seq starts at 0 for each ChangeRows, so one revision's rows must all go through one
  // object. It holds the root by reference, and that string has to outlive it.
  _transaction.Send("INSERT INTO changes (root, revision, seq, kind, path, old_state, new_state) "
                    "VALUES ($1, $2, $3, $4, $5, $6, $7)",
                    {_root, _revision, _seq++, std::string(kind), path, before, after});
}

void FinishRevision(Transaction& transaction, const LineKey& key, std::int64_t revision) {
  // Both rows move in the transaction that wrote the revision: the head gives the next revision
  // its parent, and last_revision gives it its number.
  transaction.Send("UPDATE lines SET head = $3 WHERE root = $1 AND name = $2", {key.root, key.line, revision});
  transaction.Send("UPDATE products SET last_revision = $2 WHERE root = $1", {key.root, revision});
  // "ROOT\nREVISION"; a root too long for a notification's payload (8000 bytes) goes by its hash.
  if (transaction.Store().Kind() == StoreKind::Postgresql)
    transaction.Send("SELECT pg_notify('zundrel_revisions', CASE WHEN octet_length($1::text) <= $3::integer "
                     "THEN $1::text ELSE $4::text || md5($1::text) END || E'\\n' || $2::text)",
                     {key.root, std::to_string(revision), kLongestNotifiedRoot, std::string(kHashedRoot)});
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
  // The author is escaped because it is free text that ends up in a message; the time was written
  // by NowText.
  return EscapeControls(found.author) + " at " + found.time + " (revision " + std::to_string(number) + ")";
}

} // namespace qor::repository
