// Loads: a product put back together from its rows, and the head and revisions read.
#include "Platform/Repository.h"

#include "Platform/ProductModel.h"
#include "Platform/WorkProgress.h"
#include "Repository/Rows.h"

#include <algorithm>
#include <tuple>
#include <unordered_map>

namespace qor {

using namespace repository;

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
    if (transaction.Ok() && !found) transaction.Fail("no product " + root + " there");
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

} // namespace qor
