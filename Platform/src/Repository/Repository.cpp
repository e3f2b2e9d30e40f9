// The repository: its schema, imports, loads, commits with their conflict rule, history and revert,
// written once for both stores.
#include "Platform/Repository.h"

#include "Platform/Facts.h"
#include "Platform/ProductChanges.h"
#include "Platform/ProductModel.h"
#include "Platform/ShownText.h"
#include "Platform/WorkProgress.h"
#include "Product/ChangeNotes.h"
#include "Product/ModelFileReader.h"
#include "Product/ModelFileWriter.h"
#include "Product/ModelParameter.h"
#include "Product/NavigationInstance.h"
#include "Product/ProductData.h"
#include "Repository/Schema.h"
#include "Repository/Store.h"
#include "Repository/UrlMask.h"

#include <nlohmann/json.hpp>

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <unordered_set>

namespace qor {

namespace {

using json = nlohmann::ordered_json;

/// The longest root a commit's notification names as it is; a longer one is named by its hash.
constexpr std::int64_t kLongestNotifiedRoot = 1000;
/// What a notification's root starts with when it is a hash ('/' is in no root id).
constexpr const char* kHashedRoot = "/md5/";

// The kinds of node rows.
constexpr const char* kObject = "object";
constexpr const char* kParameter = "parameter";
constexpr const char* kNavigation = "navigation";

// The kinds of change rows.
constexpr const char* kParameterChange = "parameter";
constexpr const char* kOrderChange = "order";
constexpr const char* kPublicationsChange = "publications";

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

/// A parameter's or navigation instance's entry as a row keeps it: the model file entry without
/// the parameters an aggregation holds (each is a row of its own).
std::string StoredEntry(const ProductNode& node) {
  json entry = WriteParameterEntry(node);
  entry.erase("parameters");
  return Dump(entry);
}

std::string SettingsText(const ModelSettings& settings) {
  // The model file's own settings object: written by the writer, read back by the reader.
  ProductData data;
  data.settings = settings;
  return Dump(WriteModel(data)["settings"]);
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

/// Runs the statements of one transaction; the first failure rolls it back and is kept.
class Transaction {
public:
  explicit Transaction(Repository::Store& store) : _store(store) {}
  ~Transaction() {
    if (_open) _store.Rollback();
  }
  bool BeginWrite() { return _open = _store.BeginWrite(_error); }
  bool BeginRead() { return _open = _store.BeginRead(_error); }
  bool Run(std::string_view sql, std::initializer_list<SqlValue> values, const RowHandler& row = nullptr) {
    if (!_error.empty()) return false;
    return _store.Run(sql, values, row, _error);
  }
  bool Commit() {
    if (!_error.empty()) return false;
    _open = false;
    if (!_store.Commit(_error)) {
      _store.Rollback();
      return false;
    }
    _store.Finished();
    return true;
  }
  void Fail(std::string why) { _error = std::move(why); }
  const std::string& Error() const { return _error; }

private:
  Repository::Store& _store;
  bool _open = false;
  std::string _error;
};

struct RevisionRow {
  std::string author;
  std::string time;
};

/// Who made revision `number` and when ("bob at 2026-...").
std::string WhoAndWhen(Transaction& transaction, const std::string& root, std::int64_t number) {
  RevisionRow found;
  transaction.Run("SELECT author, committed_at FROM revisions WHERE root = $1 AND revision = $2", {root, number},
                  [&](const SqlRow& row) {
                    found.author = row.Text(0);
                    found.time = row.Text(1);
                  });
  return EscapeControls(found.author) + " at " + found.time + " (revision " + std::to_string(number) + ")";
}

/// The state of each entry, read as the model file reader reads entries: one model of the
/// product's settings whose root holds the entries, in order. Empty with `error` set when one is
/// refused.
std::vector<ParameterState> ReadEntryStates(const std::string& settings, const std::vector<std::string>& entries,
                                            const std::string& origin, std::string& error) {
  std::string text = R"({"format":"zundrel-model","version":1,"settings":)" + settings +
                     R"(,"root":{"id":"entries","title":"","parameters":[)";
  for (std::size_t i = 0; i < entries.size(); ++i)
    text += (i ? "," : "") + entries[i];
  text += R"(],"children":[],"publications":[]}})";
  std::unique_ptr<ProductData> data = ReadModelText(text, origin, error);
  std::vector<ParameterState> states;
  if (!data) return states;
  for (const ProductNode_var& child : data->root->ChildParameters()) {
    const auto* parameter = dynamic_cast<const ModelParameter*>(child.get());
    states.push_back(parameter ? parameter->State() : ParameterState{});
  }
  return states;
}

} // namespace

// ---- Addresses ----

bool IsRepositoryUrl(std::string_view text) {
  return text.starts_with("sqlite:") || text.starts_with("postgresql://") || text.starts_with("postgres://");
}

std::optional<RepositoryAddress> ParseRepositoryUrl(const std::string& url, const std::filesystem::path& base,
                                                    std::string& error) {
  RepositoryAddress address;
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
    address.url = url;
    return address;
  }
  error = MaskPassword(url) + ": not a repository URL (write sqlite:PATH or postgresql://...)";
  return std::nullopt;
}

std::optional<ProductAddress> ParseProductUrl(const std::string& text, const std::filesystem::path& base,
                                              std::string& error) {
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
  return ProductAddress{*repository, text.substr(hash + 1)};
}

std::string ShownAddress(const ProductAddress& address) {
  return MaskPassword(address.repository.url) + "#" + address.root;
}

std::string DefaultAuthor() {
  if (const passwd* user = getpwuid(getuid()); user && user->pw_name && *user->pw_name) return user->pw_name;
  if (const char* user = std::getenv("USER"); user && *user) return user;
  return "unknown";
}

std::string AuthorProblem(std::string_view author) {
  if (author.empty()) return "an author's name cannot be empty";
  if (HoldsControls(author))
    return "an author's name cannot hold a control character (a line break, a tab or an escape): " +
           EscapeControls(author);
  return "";
}

// ---- Connections ----

Repository::Repository(RepositoryAddress address, std::unique_ptr<Store> store)
    : _address(std::move(address)), _store(std::move(store)) {}

Repository::~Repository() = default;

std::string Repository::Shown() const {
  return MaskPassword(_address.url);
}

std::shared_ptr<Repository> Repository::Open(const RepositoryAddress& address, OpenMode mode, std::string& error,
                                             const ConfinedFolder* beneath) {
  std::string why;
  std::unique_ptr<Store> store = address.kind == StoreKind::Sqlite ? OpenSqliteStore(address, mode, beneath, why)
                                                                   : OpenPostgresStore(address, why);
  if (!store || !PrepareRepository(*store, mode, why)) {
    error = "cannot open the repository " + MaskPassword(address.url) + ": " + why;
    return nullptr;
  }
  return std::shared_ptr<Repository>(new Repository(address, std::move(store)));
}

void Repository::SetStatementHook(std::function<void(int step)> hook) {
  _store->SetHook(std::move(hook));
}

bool Repository::Listen(std::string& error) {
  return _store->Listen(error);
}

int Repository::NotificationSocket() const {
  return _store->NotificationSocket();
}

std::vector<std::pair<std::string, std::int64_t>> Repository::TakeNotifications() {
  std::vector<std::pair<std::string, std::int64_t>> heard;
  for (const std::string& payload : _store->TakeNotifications()) {
    const std::size_t line = payload.rfind('\n');
    if (line == std::string::npos) continue;
    std::string root = payload.substr(0, line);
    // A long root is announced by its hash (no root holds a '/'): the root is found by it.
    if (root.starts_with(kHashedRoot)) {
      const std::string hash = root.substr(std::strlen(kHashedRoot));
      root.clear();
      std::string ignored;
      _store->Run(
          "SELECT root FROM products WHERE md5(root) = $1", {hash}, [&](const SqlRow& row) { root = row.Text(0); },
          ignored);
      if (root.empty()) continue;
    }
    heard.emplace_back(std::move(root), std::atoll(payload.c_str() + line + 1));
  }
  return heard;
}

// ---- Import ----

namespace {

struct NodeRow {
  std::string path;
  std::string owner;
  const char* kind;
  std::int64_t place;
  std::string entry;
};

void CollectParameterRows(const ProductNode& owner, std::vector<NodeRow>& rows) {
  std::int64_t place = 0;
  for (const ProductNode_var& child : owner.ChildParameters()) {
    rows.push_back(
        {child->Path(), owner.Path(), IsNavigation(*child) ? kNavigation : kParameter, place++, StoredEntry(*child)});
    if (child->HoldsParameters()) CollectParameterRows(*child, rows);
  }
}

void CollectObjectRows(const ModelObject& object, const std::string& owner, std::int64_t place,
                       std::vector<NodeRow>& rows) {
  rows.push_back({object.Path(), owner, kObject, place, Dump(json{{"id", object.Id()}, {"title", object.Title()}})});
  CollectParameterRows(object, rows);
  std::int64_t childPlace = 0;
  for (const ProductNode_var& child : object.ChildObjects()) {
    if (const auto* sub = dynamic_cast<const ModelObject*>(child.get()))
      CollectObjectRows(*sub, object.Path(), childPlace++, rows);
  }
}

} // namespace

bool Repository::Import(const Product& product, const std::string& author, std::string& error) {
  const ProductData& data = product.Data();
  const std::string root = data.root->Id();
  std::vector<NodeRow> rows;
  CollectObjectRows(*data.root, "", 0, rows);
  if (std::string problem = AuthorProblem(author); !problem.empty()) {
    error = "cannot import " + EscapeControls(root) + " into " + Shown() + ": " + problem;
    return false;
  }
  std::string why;
  if (!_store->PrepareWrites(why)) {
    error = "cannot import " + EscapeControls(root) + " into " + Shown() + ": " + why;
    return false;
  }
  Transaction transaction(*_store);
  transaction.BeginWrite();
  // Two imports of one root at once: the second waits for the first and then finds its row.
  bool inserted = false;
  transaction.Run("INSERT INTO products (root, settings, head, publications_version) VALUES ($1, $2, 1, 1) "
                  "ON CONFLICT (root) DO NOTHING RETURNING root",
                  {root, SettingsText(data.settings)}, [&](const SqlRow&) { inserted = true; });
  if (transaction.Error().empty() && !inserted) transaction.Fail("it already holds a product " + EscapeControls(root));
  transaction.Run("INSERT INTO revisions (root, revision, author, committed_at, command) VALUES ($1, 1, $2, $3, $4)",
                  {root, author, NowText(), std::string("import")});
  for (const NodeRow& row : rows) {
    transaction.Run("INSERT INTO nodes (root, path, owner, kind, place, entry, version, order_version) "
                    "VALUES ($1, $2, $3, $4, $5, $6, 1, 1)",
                    {root, row.path, row.owner.empty() ? SqlValue(nullptr) : SqlValue(row.owner), std::string(row.kind),
                     row.place, row.entry});
  }
  std::int64_t place = 0;
  for (const QORHandle<ParameterPort>& port : data.root->Ports()) {
    transaction.Run("INSERT INTO publications (root, place, name, target) VALUES ($1, $2, $3, $4)",
                    {root, place++, port->Id(), port->Target() ? port->Target()->Path() : std::string()});
  }
  if (!transaction.Commit()) {
    error = "cannot import " + EscapeControls(root) + " into " + Shown() + ": " + transaction.Error();
    return false;
  }
  return true;
}

std::vector<std::string> Repository::Roots(std::string& error) {
  std::vector<std::string> roots;
  std::string why;
  if (!_store->Run(
          "SELECT root FROM products ORDER BY root", {}, [&](const SqlRow& row) { roots.emplace_back(row.Text(0)); },
          why))
    error = "cannot read " + Shown() + ": " + why;
  return roots;
}

// ---- Load ----

namespace {

struct LoadedRow {
  std::string path;
  std::string kind;
  std::string entry;
  std::int64_t version = 0;
  std::int64_t orderVersion = 0;
};

/// Puts a model file back together from the rows: entries in their places, children inside.
class ModelAssembly {
public:
  std::vector<LoadedRow> rows;
  // By owner path: the indexes of its child parameters and of its sub-objects, in place order.
  std::unordered_map<std::string, std::vector<std::size_t>> parameters;
  std::unordered_map<std::string, std::vector<std::size_t>> objects;
  std::string publications = "[]";
  std::size_t rootRow = std::string::npos;

  void Write(std::size_t index, std::string& out) const {
    const LoadedRow& row = rows[index];
    const bool object = row.kind == kObject;
    auto children = parameters.find(row.path);
    if (!object && children == parameters.end()) {
      out += row.entry;
      return;
    }
    // The entry without its closing brace, then what it holds.
    out.append(row.entry, 0, row.entry.size() - 1);
    out += R"(,"parameters":[)";
    if (children != parameters.end()) WriteList(children->second, out);
    out += ']';
    if (object) {
      out += R"(,"children":[)";
      if (auto sub = objects.find(row.path); sub != objects.end()) WriteList(sub->second, out);
      out += ']';
      if (index == rootRow) out += R"(,"publications":)" + publications;
    }
    out += '}';
  }

private:
  void WriteList(const std::vector<std::size_t>& list, std::string& out) const {
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (i) out += ',';
      Write(list[i], out);
    }
  }
};

} // namespace

std::unique_ptr<Product> Repository::Load(const std::string& root, std::unique_ptr<RepositoryProduct>& hold,
                                          std::string& error, WorkProgress* progress) {
  const std::string shown = Shown() + "#" + root;
  if (progress && !progress->Advance(0.0)) {
    error = shown + ": loading cancelled";
    return nullptr;
  }
  ModelAssembly assembly;
  std::string settings;
  std::int64_t head = 0;
  std::int64_t publicationsVersion = 0;
  {
    Transaction transaction(*_store);
    transaction.BeginRead();
    bool found = false;
    transaction.Run("SELECT settings, head, publications_version FROM products WHERE root = $1", {root},
                    [&](const SqlRow& row) {
                      found = true;
                      settings = row.Text(0);
                      head = row.Integer(1);
                      publicationsVersion = row.Integer(2);
                    });
    if (transaction.Error().empty() && !found) transaction.Fail("no product " + root + " there");
    std::vector<std::tuple<std::string, std::string, std::int64_t>> places; // owner, kind, place
    transaction.Run("SELECT path, owner, kind, place, entry, version, order_version FROM nodes WHERE root = $1", {root},
                    [&](const SqlRow& row) {
                      LoadedRow loaded{std::string(row.Text(0)), std::string(row.Text(2)), std::string(row.Text(4)),
                                       row.Integer(5), row.Integer(6)};
                      places.emplace_back(row.IsNull(1) ? std::string() : std::string(row.Text(1)), loaded.kind,
                                          row.Integer(3));
                      assembly.rows.push_back(std::move(loaded));
                    });
    json publications = json::array();
    transaction.Run(
        "SELECT name, target FROM publications WHERE root = $1 ORDER BY place", {root}, [&](const SqlRow& row) {
          publications.push_back({{"name", std::string(row.Text(0))}, {"target", std::string(row.Text(1))}});
        });
    if (!transaction.Commit()) {
      error = "cannot read " + shown + ": " + transaction.Error();
      return nullptr;
    }
    assembly.publications = Dump(publications);
    // Children in their places: sorted once here rather than by the store, whose order of a
    // hundred thousand rows by owner costs more than this.
    std::vector<std::size_t> order(assembly.rows.size());
    for (std::size_t i = 0; i < order.size(); ++i)
      order[i] = i;
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return std::get<2>(places[a]) < std::get<2>(places[b]); });
    for (std::size_t index : order) {
      const auto& [owner, kind, place] = places[index];
      if (owner.empty()) {
        assembly.rootRow = index;
        continue;
      }
      (kind == kObject ? assembly.objects : assembly.parameters)[owner].push_back(index);
    }
  }
  if (assembly.rootRow == std::string::npos) {
    error = "cannot read " + shown + ": its root object is missing";
    return nullptr;
  }
  std::string text = R"({"format":"zundrel-model","version":1,"settings":)" + settings + R"(,"root":)";
  assembly.Write(assembly.rootRow, text);
  text += '}';
  std::unique_ptr<Product> product = Product::LoadFromText(text, shown, error, progress);
  if (!product) return nullptr;

  hold.reset(new RepositoryProduct(shared_from_this(), ProductAddress{_address, root}));
  hold->_revision = head;
  hold->_publicationsVersion = publicationsVersion;
  hold->_parameterVersions.reserve(assembly.rows.size());
  for (LoadedRow& row : assembly.rows) {
    if (row.kind == kParameter) hold->_parameterVersions.emplace(row.path, row.version);
    const bool owner = row.kind == kObject || (row.kind == kParameter && assembly.parameters.count(row.path));
    if (owner) hold->_orderVersions.emplace(std::move(row.path), row.orderVersion);
  }
  return product;
}

std::int64_t Repository::Head(const std::string& root, std::string& error) {
  std::int64_t head = 0;
  std::string why;
  if (!_store->Run(
          "SELECT head FROM products WHERE root = $1", {root}, [&](const SqlRow& row) { head = row.Integer(0); }, why))
    error = "cannot read " + Shown() + "#" + root + ": " + why;
  return head;
}

std::optional<RevisionInfo> Repository::Revision(const std::string& root, std::int64_t number, std::string& error) {
  std::optional<RevisionInfo> found;
  std::string why;
  if (!_store->Run(
          "SELECT author, committed_at, command FROM revisions WHERE root = $1 AND revision = $2", {root, number},
          [&](const SqlRow& row) {
            found = RevisionInfo{number, std::string(row.Text(0)), std::string(row.Text(1)), std::string(row.Text(2))};
          },
          why))
    error = "cannot read " + Shown() + "#" + root + ": " + why;
  return found;
}

// ---- History ----

namespace {

/// The fields of two entries that differ, in the order of the model file's table.
std::vector<FieldChange> FieldChanges(const std::string& before, const std::string& after) {
  const json old = json::parse(before, nullptr, false);
  const json now = json::parse(after, nullptr, false);
  std::vector<std::string> keys;
  for (const json* entry : {&old, &now}) {
    if (!entry->is_object()) continue;
    for (const auto& item : entry->items())
      if (std::find(keys.begin(), keys.end(), item.key()) == keys.end()) keys.push_back(item.key());
  }
  std::vector<FieldChange> changes;
  for (const std::string& key : keys) {
    const bool had = old.is_object() && old.contains(key);
    const bool has = now.is_object() && now.contains(key);
    if (had && has && old[key] == now[key]) continue;
    changes.push_back({key, had ? Dump(old[key]) : "none", has ? Dump(now[key]) : "none"});
  }
  return changes;
}

} // namespace

std::vector<ParameterRevision> Repository::History(const std::string& root, const std::string& path,
                                                   std::string& error) {
  std::vector<ParameterRevision> history;
  Transaction transaction(*_store);
  transaction.BeginRead();
  bool found = false;
  transaction.Run("SELECT kind FROM nodes WHERE root = $1 AND path = $2", {root, path},
                  [&](const SqlRow& row) { found = row.Text(0) == kParameter; });
  if (transaction.Error().empty() && !found)
    transaction.Fail("no parameter at '" + path + "' in " + Shown() + "#" + root);
  transaction.Run("SELECT r.revision, r.author, r.committed_at, r.command, c.old_state, c.new_state "
                  "FROM changes c JOIN revisions r ON r.root = c.root AND r.revision = c.revision "
                  "WHERE c.root = $1 AND c.path = $2 AND c.kind = $3 ORDER BY c.revision",
                  {root, path, std::string(kParameterChange)}, [&](const SqlRow& row) {
                    ParameterRevision entry;
                    entry.revision = RevisionInfo{row.Integer(0), std::string(row.Text(1)), std::string(row.Text(2)),
                                                  std::string(row.Text(3))};
                    entry.fields = FieldChanges(std::string(row.Text(4)), std::string(row.Text(5)));
                    history.push_back(std::move(entry));
                  });
  if (!transaction.Commit()) {
    error = transaction.Error().starts_with("no parameter")
                ? transaction.Error()
                : "cannot read the history of " + path + " in " + Shown() + "#" + root + ": " + transaction.Error();
    return {};
  }
  return history;
}

// ---- Commit ----

RepositoryProduct::RepositoryProduct(std::shared_ptr<Repository> repository, ProductAddress address)
    : _repository(std::move(repository)), _address(std::move(address)) {}

RepositoryProduct::~RepositoryProduct() = default;

std::string RepositoryProduct::Shown() const {
  return ShownAddress(_address);
}

namespace {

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

/// Starts a revision: takes the product's row (and with it, on PostgreSQL, the right to commit to
/// it) and gives the number the new revision gets, 0 when the product is not there.
std::int64_t NextRevision(Transaction& transaction, Repository::Store& store, const std::string& root,
                          std::int64_t* publicationsVersion) {
  std::int64_t head = 0;
  std::int64_t publications = 0;
  const char* sql = store.Kind() == StoreKind::Postgresql
                        ? "SELECT head, publications_version FROM products WHERE root = $1 FOR UPDATE"
                        : "SELECT head, publications_version FROM products WHERE root = $1";
  transaction.Run(sql, {root}, [&](const SqlRow& row) {
    head = row.Integer(0);
    publications = row.Integer(1);
  });
  if (publicationsVersion) *publicationsVersion = publications;
  if (transaction.Error().empty() && head == 0) transaction.Fail("the product " + root + " is not there any more");
  return head == 0 ? 0 : head + 1;
}

void FinishRevision(Transaction& transaction, Repository::Store& store, const std::string& root,
                    std::int64_t revision) {
  transaction.Run("UPDATE products SET head = $2 WHERE root = $1", {root, revision});
  // "ROOT\nREVISION"; a root too long for a notification's payload (8000 bytes) goes by its hash.
  if (store.Kind() == StoreKind::Postgresql)
    transaction.Run("SELECT pg_notify('zundrel_revisions', CASE WHEN octet_length($1::text) <= $3::integer "
                    "THEN $1::text ELSE $4::text || md5($1::text) END || E'\\n' || $2::text)",
                    {root, std::to_string(revision), kLongestNotifiedRoot, std::string(kHashedRoot)});
}

/// True when what a commit would write is what the repository holds already: each parameter's
/// entry, each owner's order and the publications. Writes that leave their part as stored are
/// dropped, so that a revision holds only what it changes.
template <class ParameterWrites, class OrderWrites>
bool LeavesAsStored(Transaction& transaction, const Product& product, const std::string& root,
                    ParameterWrites& parameters, OrderWrites& orders, bool& publications) {
  std::erase_if(parameters, [](const auto& write) { return write.entry == write.old; });
  std::erase_if(orders, [](const auto& write) { return write.ids == write.old; });
  if (publications && CurrentPublications(transaction, root) == PublicationsText(*product.Data().root))
    publications = false;
  return parameters.empty() && orders.empty() && !publications;
}

} // namespace

std::string RepositoryProduct::DescribeDrift(const Product& product, const ProductChange::Drift& drift,
                                             const std::string& action) const {
  // Who changed it last, as this session read it.
  auto who = [this](std::int64_t version) {
    std::string error;
    const std::optional<RevisionInfo> revision = _repository->Revision(_address.root, version, error);
    return (revision ? revision->author + " at " + revision->time : std::string("another session")) + " (revision " +
           std::to_string(version) + ")";
  };
  auto versionOf = [](const std::unordered_map<std::string, std::int64_t>& versions, const std::string& path) {
    auto found = versions.find(path);
    return found == versions.end() ? std::int64_t{0} : found->second;
  };
  std::string part;
  if (!drift.parameters.empty()) {
    const std::string path = product.PathOf(drift.parameters.front());
    part = path + " was changed again by " + who(versionOf(_parameterVersions, path));
  } else if (!drift.owners.empty()) {
    const std::string owner = product.PathOf(drift.owners.front());
    part = "the order of " + owner + "'s parameters was changed again by " + who(versionOf(_orderVersions, owner));
  } else if (drift.publications) {
    part = "the publications of " + _address.root + " were changed again by " + who(_publicationsVersion);
  }
  return "cannot " + action + " on " + Shown() + ": " + part + "; revert that revision first";
}

CommitOutcome RepositoryProduct::Commit(const Product& product, const ProductChange& change, const CommitInfo& info) {
  CommitOutcome outcome;
  if (change.IsEmpty()) {
    outcome.result = CommitOutcome::Result::Committed;
    return outcome;
  }
  const std::string& root = _address.root;
  const std::string prefix =
      "cannot commit " + (info.action.empty() ? info.command : info.action) + " to " + Shown() + ": ";

  struct ParameterWrite {
    std::string path;
    std::string entry;
    std::string old;
  };
  std::vector<ParameterWrite> parameters;
  for (QORBaseUnknown* changed : change.ChangedParameters()) {
    const std::string path = product.PathOf(changed);
    if (path.empty()) continue;
    parameters.push_back({path, StoredEntry(*NodeOf(changed)), {}});
  }
  struct OrderWrite {
    std::string owner;
    std::vector<std::string> ids;
    std::vector<std::string> old;
  };
  std::vector<OrderWrite> orders;
  for (const ProductChange::Reorder& reorder : change.Reorders()) {
    const std::string owner = product.PathOf(reorder.owner);
    if (!owner.empty()) orders.push_back({owner, product.ChildParameterIds(owner), {}});
  }
  bool publications = change.PublicationsChanged();

  Repository::Store& store = *_repository->_store;
  std::string why = AuthorProblem(info.author);
  if (why.empty()) store.PrepareWrites(why);
  if (!why.empty()) {
    outcome.result = CommitOutcome::Result::Failed;
    outcome.message = prefix + why;
    return outcome;
  }
  Transaction transaction(store);
  transaction.BeginWrite();
  std::int64_t storedPublications = 0;
  const std::int64_t revision = NextRevision(transaction, store, root, &storedPublications);

  // The conflict rule: what this commit writes must be as this session read it.
  std::string conflict;
  for (ParameterWrite& write : parameters) {
    std::int64_t version = -1;
    transaction.Run("SELECT entry, version FROM nodes WHERE root = $1 AND path = $2", {root, write.path},
                    [&](const SqlRow& row) {
                      write.old = row.Text(0);
                      version = row.Integer(1);
                    });
    if (!transaction.Error().empty()) break;
    if (version < 0) {
      transaction.Fail(write.path + " is not in the repository");
      break;
    }
    auto read = _parameterVersions.find(write.path);
    if (read != _parameterVersions.end() && read->second == version) continue;
    conflict = write.path + " was changed by " + WhoAndWhen(transaction, root, version);
    break;
  }
  for (OrderWrite& write : orders) {
    if (!conflict.empty() || !transaction.Error().empty()) break;
    std::int64_t version = -1;
    transaction.Run("SELECT order_version FROM nodes WHERE root = $1 AND path = $2", {root, write.owner},
                    [&](const SqlRow& row) { version = row.Integer(0); });
    auto read = _orderVersions.find(write.owner);
    if (read == _orderVersions.end() || read->second != version) {
      conflict =
          "the order of " + write.owner + "'s parameters was changed by " + WhoAndWhen(transaction, root, version);
      break;
    }
    write.old = StoredOrder(transaction, root, write.owner);
  }
  if (publications && conflict.empty() && storedPublications != _publicationsVersion)
    conflict = "the publications of " + root + " were changed by " + WhoAndWhen(transaction, root, storedPublications);
  if (!conflict.empty() && transaction.Error().empty()) {
    outcome.result = CommitOutcome::Result::Refused;
    outcome.message = prefix + conflict + " since this session read it; reload the product and try again";
    return outcome;
  }
  if (transaction.Error().empty() && LeavesAsStored(transaction, product, root, parameters, orders, publications)) {
    // Nothing differs from what the repository holds (an undo of what another session had made
    // so already, a value typed again): no revision.
    outcome.result = CommitOutcome::Result::Committed;
    return outcome;
  }

  transaction.Run("INSERT INTO revisions (root, revision, author, committed_at, command) VALUES ($1, $2, $3, $4, $5)",
                  {root, revision, info.author, NowText(), info.command});
  std::int64_t seq = 0;
  for (const ParameterWrite& write : parameters) {
    transaction.Run("UPDATE nodes SET entry = $3, version = $4 WHERE root = $1 AND path = $2",
                    {root, write.path, write.entry, revision});
    transaction.Run("INSERT INTO changes (root, revision, seq, kind, path, old_state, new_state) "
                    "VALUES ($1, $2, $3, $4, $5, $6, $7)",
                    {root, revision, seq++, std::string(kParameterChange), write.path, write.old, write.entry});
  }
  for (const OrderWrite& write : orders) {
    WriteOrder(transaction, root, write.owner, write.ids, revision);
    transaction.Run(
        "INSERT INTO changes (root, revision, seq, kind, path, old_state, new_state) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7)",
        {root, revision, seq++, std::string(kOrderChange), write.owner, IdsText(write.old), IdsText(write.ids)});
  }
  if (publications) {
    const std::string before = CurrentPublications(transaction, root);
    const std::string after = PublicationsText(*product.Data().root);
    WritePublications(transaction, root, json::parse(after), revision);
    transaction.Run("INSERT INTO changes (root, revision, seq, kind, path, old_state, new_state) "
                    "VALUES ($1, $2, $3, $4, $5, $6, $7)",
                    {root, revision, seq++, std::string(kPublicationsChange), root, before, after});
  }
  std::int64_t writeSeq = 0;
  for (const Fact& fact : info.writes) {
    if (fact.kind != FactKind::Write) continue;
    transaction.Run("INSERT INTO writes (root, revision, seq, path, operation, arguments, result) "
                    "VALUES ($1, $2, $3, $4, $5, $6, $7)",
                    {root, revision, writeSeq++, fact.path, fact.operation, Dump(json(fact.arguments)),
                     static_cast<std::int64_t>(fact.result)});
  }
  FinishRevision(transaction, store, root, revision);
  if (!transaction.Commit()) {
    outcome.result = CommitOutcome::Result::Failed;
    outcome.message = prefix + transaction.Error();
    return outcome;
  }
  for (const ParameterWrite& write : parameters)
    _parameterVersions[write.path] = revision;
  for (const OrderWrite& write : orders)
    _orderVersions[write.owner] = revision;
  if (publications) _publicationsVersion = revision;
  // Revisions that others committed in between are still to be read (Refresh).
  if (revision == _revision + 1) _revision = revision;
  outcome.result = CommitOutcome::Result::Committed;
  outcome.revision = revision;
  return outcome;
}

// ---- Refresh ----

ProductChange RepositoryProduct::Refresh(Product& product, std::string& error) {
  const std::string& root = _address.root;
  Repository::Store& store = *_repository->_store;
  Transaction transaction(store);
  transaction.BeginRead();
  std::string settings;
  std::int64_t head = 0;
  std::int64_t publicationsVersion = 0;
  transaction.Run("SELECT settings, head, publications_version FROM products WHERE root = $1", {root},
                  [&](const SqlRow& row) {
                    settings = row.Text(0);
                    head = row.Integer(1);
                    publicationsVersion = row.Integer(2);
                  });
  struct Newer {
    std::string path;
    std::string entry;
    std::int64_t version;
  };
  std::vector<Newer> parameters;
  transaction.Run("SELECT path, entry, version FROM nodes WHERE root = $1 AND kind = $2 AND version > $3",
                  {root, std::string(kParameter), _revision}, [&](const SqlRow& row) {
                    Newer newer{std::string(row.Text(0)), std::string(row.Text(1)), row.Integer(2)};
                    auto known = _parameterVersions.find(newer.path);
                    if (known == _parameterVersions.end() || known->second < newer.version)
                      parameters.push_back(std::move(newer));
                  });
  std::vector<std::pair<std::string, std::int64_t>> owners;
  transaction.Run("SELECT path, order_version FROM nodes WHERE root = $1 AND order_version > $2", {root, _revision},
                  [&](const SqlRow& row) {
                    std::string path(row.Text(0));
                    auto known = _orderVersions.find(path);
                    if (known == _orderVersions.end() || known->second < row.Integer(1))
                      owners.emplace_back(std::move(path), row.Integer(1));
                  });
  std::vector<std::vector<std::string>> orders;
  for (const auto& [owner, version] : owners)
    orders.push_back(StoredOrder(transaction, root, owner));
  std::string publications;
  if (publicationsVersion > _publicationsVersion) publications = CurrentPublications(transaction, root);
  if (!transaction.Commit()) {
    error = "cannot refresh " + Shown() + ": " + transaction.Error();
    return {};
  }

  std::vector<std::string> entries;
  for (const Newer& newer : parameters)
    entries.push_back(newer.entry);
  std::vector<ParameterState> states;
  if (!entries.empty()) {
    states = ReadEntryStates(settings, entries, Shown(), error);
    if (states.size() != entries.size()) return {};
  }

  ChangeRecording recording(product);
  ProductData& data = product.Data();
  for (std::size_t i = 0; i < parameters.size(); ++i) {
    auto* parameter = dynamic_cast<ModelParameter*>(data.Find(parameters[i].path));
    if (!parameter) continue;
    NoteParameterChange(*parameter);
    parameter->RestoreState(states[i]);
    _parameterVersions[parameters[i].path] = parameters[i].version;
  }
  for (std::size_t i = 0; i < owners.size(); ++i) {
    ProductNode* owner = data.Find(owners[i].first);
    if (!owner) continue;
    std::vector<ProductNode*> order;
    for (const std::string& id : orders[i])
      order.push_back(owner->FindChild(id));
    NoteOrderChange(*owner);
    if (owner->ReorderChildParameters(order)) _orderVersions[owners[i].first] = owners[i].second;
  }
  if (!publications.empty()) {
    std::vector<std::pair<std::string, ModelParameter*>> list;
    for (const json& publication : json::parse(publications)) {
      auto* target = dynamic_cast<ModelParameter*>(data.Find(publication.value("target", std::string())));
      if (target) list.emplace_back(publication.value("name", std::string()), target);
    }
    NotePublicationChange(*data.root);
    data.root->RestorePublications(list);
    _publicationsVersion = publicationsVersion;
  }
  _revision = std::max(_revision, head);
  return recording.Finish();
}

// ---- Revert ----

CommitOutcome Repository::Revert(const std::string& root, std::int64_t number, const std::string& author) {
  CommitOutcome outcome;
  const std::string command = "revert " + std::to_string(number);
  const std::string prefix =
      "cannot revert revision " + std::to_string(number) + " of " + Shown() + "#" + EscapeControls(root) + ": ";
  std::string why = AuthorProblem(author);
  if (why.empty()) _store->PrepareWrites(why);
  if (!why.empty()) {
    outcome.message = prefix + why;
    return outcome;
  }
  Transaction transaction(*_store);
  transaction.BeginWrite();
  std::int64_t storedPublications = 0;
  const std::int64_t revision = NextRevision(transaction, *_store, root, &storedPublications);
  struct Change {
    std::string kind;
    std::string path;
    std::string old;
    std::string now;
  };
  std::vector<Change> changes;
  bool found = false;
  transaction.Run("SELECT command FROM revisions WHERE root = $1 AND revision = $2", {root, number},
                  [&](const SqlRow&) { found = true; });
  if (transaction.Error().empty() && !found) transaction.Fail("there is no such revision");
  if (transaction.Error().empty() && number == 1) transaction.Fail("it is the import, which made the product");
  transaction.Run("SELECT kind, path, old_state, new_state FROM changes WHERE root = $1 AND revision = $2 ORDER BY seq",
                  {root, number}, [&](const SqlRow& row) {
                    changes.push_back({std::string(row.Text(0)), std::string(row.Text(1)), std::string(row.Text(2)),
                                       std::string(row.Text(3))});
                  });
  // What the revision made must still be there: a later change is never silently undone.
  std::string conflict;
  std::vector<std::string> current(changes.size());
  for (std::size_t i = 0; i < changes.size() && conflict.empty() && transaction.Error().empty(); ++i) {
    const Change& change = changes[i];
    std::int64_t version = 0;
    if (change.kind == kParameterChange) {
      transaction.Run("SELECT entry, version FROM nodes WHERE root = $1 AND path = $2", {root, change.path},
                      [&](const SqlRow& row) {
                        current[i] = row.Text(0);
                        version = row.Integer(1);
                      });
      if (current[i] != change.now)
        conflict = change.path + " was changed again by " + WhoAndWhen(transaction, root, version);
    } else if (change.kind == kOrderChange) {
      transaction.Run("SELECT order_version FROM nodes WHERE root = $1 AND path = $2", {root, change.path},
                      [&](const SqlRow& row) { version = row.Integer(0); });
      current[i] = IdsText(StoredOrder(transaction, root, change.path));
      if (current[i] != change.now)
        conflict = "the order of " + change.path + "'s parameters was changed again by " +
                   WhoAndWhen(transaction, root, version);
    } else {
      current[i] = CurrentPublications(transaction, root);
      if (current[i] != change.now)
        conflict = "the publications of " + root + " were changed again by " +
                   WhoAndWhen(transaction, root, storedPublications);
    }
  }
  if (!conflict.empty() && transaction.Error().empty()) {
    outcome.result = CommitOutcome::Result::Refused;
    outcome.message = prefix + conflict + "; revert that revision first";
    return outcome;
  }
  transaction.Run("INSERT INTO revisions (root, revision, author, committed_at, command) VALUES ($1, $2, $3, $4, $5)",
                  {root, revision, author, NowText(), command});
  std::int64_t seq = 0;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const Change& change = changes[i];
    if (change.kind == kParameterChange) {
      transaction.Run("UPDATE nodes SET entry = $3, version = $4 WHERE root = $1 AND path = $2",
                      {root, change.path, change.old, revision});
    } else if (change.kind == kOrderChange) {
      const json ids = json::parse(change.old, nullptr, false);
      WriteOrder(transaction, root, change.path,
                 ids.is_array() ? ids.get<std::vector<std::string>>() : std::vector<std::string>{}, revision);
    } else {
      WritePublications(transaction, root, json::parse(change.old, nullptr, false), revision);
    }
    transaction.Run("INSERT INTO changes (root, revision, seq, kind, path, old_state, new_state) "
                    "VALUES ($1, $2, $3, $4, $5, $6, $7)",
                    {root, revision, seq++, change.kind, change.path, current[i], change.old});
  }
  FinishRevision(transaction, *_store, root, revision);
  if (!transaction.Commit()) {
    outcome.result = CommitOutcome::Result::Failed;
    outcome.message = prefix + transaction.Error();
    return outcome;
  }
  outcome.result = CommitOutcome::Result::Committed;
  outcome.revision = revision;
  return outcome;
}

} // namespace qor
