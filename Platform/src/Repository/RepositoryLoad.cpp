// Loads: a product put back together from its rows, and the head and revisions read.
#include "Platform/Repository.h"

#include "ModelFile/ModelAssembly.h"
#include "Platform/ProductModel.h"
#include "Platform/WorkProgress.h"
#include "Repository/Rows.h"

namespace qor {

using namespace repository;

namespace {

/// What a session keeps of a row beside the product: the versions the conflict rule judges.
struct LoadedRow {
  std::string path;
  std::string kind;
  std::int64_t version = 0;
  std::int64_t orderVersion = 0;
};

/// A product's rows, read in one transaction.
struct StoredProduct {
  std::string settings;
  std::int64_t head = 0;
  std::int64_t publicationsVersion = 0;
  std::vector<LoadedRow> rows;
  ModelAssembly assembly;
};

void ReadRows(Transaction& transaction, const std::string& root, StoredProduct& stored) {
  bool found = false;
  transaction.Run("SELECT settings, head, publications_version FROM products WHERE root = $1", {root},
                  [&](const SqlRow& row) {
                    found = true;
                    stored.settings = row.Text(0);
                    stored.head = row.Integer(1);
                    stored.publicationsVersion = row.Integer(2);
                  });
  if (transaction.Ok() && !found) transaction.Fail("no product " + root + " there");
  transaction.Run(
      "SELECT path, owner, kind, place, entry, version, order_version FROM nodes WHERE root = $1", {root},
      [&](const SqlRow& row) {
        LoadedRow loaded{std::string(row.Text(0)), std::string(row.Text(2)), row.Integer(5), row.Integer(6)};
        stored.assembly.Add(loaded.path, row.IsNull(1) ? std::string() : std::string(row.Text(1)),
                            loaded.kind == kObject, row.Integer(3), std::string(row.Text(4)));
        stored.rows.push_back(std::move(loaded));
      });
  transaction.Run(
      "SELECT name, target FROM publications WHERE root = $1 ORDER BY place", {root},
      [&](const SqlRow& row) { stored.assembly.AddPublication(std::string(row.Text(0)), std::string(row.Text(1))); });
}

} // namespace

std::unique_ptr<Product> Repository::Load(const std::string& root, std::unique_ptr<RepositoryProduct>& hold,
                                          std::string& error, WorkProgress* progress) {
  const std::string shown = Shown() + "#" + root;
  if (progress && !progress->Advance(0.0)) {
    error = shown + ": loading cancelled";
    return nullptr;
  }
  StoredProduct stored;
  {
    Transaction transaction(*_store);
    transaction.BeginRead();
    ReadRows(transaction, root, stored);
    if (!transaction.Commit()) {
      error = "cannot read " + shown + ": " + transaction.Error();
      return nullptr;
    }
  }
  if (!stored.assembly.HasRoot()) {
    error = "cannot read " + shown + ": its root object is missing";
    return nullptr;
  }
  std::unique_ptr<Product> product =
      Product::LoadFromText(stored.assembly.Text(stored.settings), shown, error, progress);
  if (!product) return nullptr;

  hold.reset(new RepositoryProduct(shared_from_this(), ProductAddress{_address, root}));
  hold->_revision = stored.head;
  hold->_publicationsVersion = stored.publicationsVersion;
  hold->_parameterVersions.reserve(stored.rows.size());
  for (LoadedRow& row : stored.rows) {
    if (row.kind == kParameter) hold->_parameterVersions.emplace(row.path, row.version);
    const bool owner = row.kind == kObject || (row.kind == kParameter && stored.assembly.HoldsParameters(row.path));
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
