// Loads: a product put back together from the rows of what an address names (a line's head, a
// version, a revision), and the heads and revisions read.
#include "Platform/Repository.h"

#include "ModelFile/ModelAssembly.h"
#include "Platform/ProductModel.h"
#include "Platform/ProductState.h"
#include "Platform/ShownText.h"
#include "Platform/WorkProgress.h"
#include "Repository/PointAddress.h"
#include "Repository/Points.h"
#include "Repository/Signatures.h"

namespace qor {

using namespace repository;

namespace {

/// The rows of what an address names, read in one transaction, and what it is.
struct StoredProduct {
  ProductPoint point;
  LineRows rows;
};

} // namespace

// The empty name and revision 0 address the head of the main line.
std::unique_ptr<Product> Repository::Load(const std::string& root, std::unique_ptr<RepositoryProduct>& hold,
                                          std::string& error, WorkProgress* progress) {
  return Load(ProductAddress{_address, root, "", 0}, hold, error, progress);
}

// Turns the stored rows into model file text and loads the product from that text, so stored
// entries pass through the same loader. The hold is replaced only after the product has loaded;
// each failure returns null, sets the error and leaves the caller's hold as it was.
std::unique_ptr<Product> Repository::Load(const ProductAddress& address, std::unique_ptr<RepositoryProduct>& hold,
                                          std::string& error, WorkProgress* progress) {
  // The repository part of the caller's address is replaced by this repository's own, so messages
  // and the hold name the store that is really read.
  const ProductAddress here{_address, address.root, address.name, address.revision};
  const std::string shown = ShownAddress(here);
  if (progress && !progress->Advance(0.0)) {
    error = shown + ": loading cancelled";
    return nullptr;
  }
  StoredProduct stored;
  {
    Transaction transaction(*_store);
    transaction.BeginRead();
    // An address that names nothing is not answered here: the code relies on ResolvePoint having
    // failed the transaction, which the commit below then reports. Point and rows are read in one
    // transaction so that they belong together.
    if (std::optional<ProductPoint> point = ResolvePoint(transaction, here)) {
      stored.point = std::move(*point);
      stored.rows = ReadPointRows(transaction, here.root, stored.point);
    }
    if (!transaction.Commit()) {
      error = "cannot read " + shown + ": " + transaction.Error();
      return nullptr;
    }
  }
  ModelAssembly assembly;
  for (const StoredNode& node : stored.rows.nodes)
    assembly.Add(node.row.path, node.row.owner, node.row.kind == kObject, node.row.place, node.row.entry);
  for (const PublicationState& publication : stored.rows.publications)
    assembly.AddPublication(publication.name, publication.target);
  if (!assembly.HasRoot()) {
    error = "cannot read " + shown + ": its root object is missing";
    return nullptr;
  }
  std::unique_ptr<Product> product = Product::LoadFromText(assembly.Text(stored.rows.settings), shown, error, progress);
  if (!product) return nullptr;

  // shared_from_this needs this repository to be owned by a shared_ptr already.
  hold.reset(new RepositoryProduct(shared_from_this(), here));
  hold->_point = stored.point;
  // A read-only point stays at the revision it names, while a line takes the head read along with
  // its rows. An address of revision 7 gives 7 even when the line has reached 12; an address of
  // the line gives 12.
  hold->_revision = stored.point.ReadOnly() ? stored.point.revision : stored.rows.head.head;
  hold->_publicationsVersion = stored.rows.head.publicationsVersion;
  hold->_parameterVersions.reserve(stored.rows.nodes.size());
  for (StoredNode& node : stored.rows.nodes) {
    // Only parameters get an entry version here; a navigation gets none.
    if (node.row.kind == kParameter) hold->_parameterVersions.emplace(node.row.path, node.version);
    // An order version is kept for what can have its child parameters reordered: every object, and
    // a parameter only when it holds parameters.
    const bool owner =
        node.row.kind == kObject || (node.row.kind == kParameter && assembly.HoldsParameters(node.row.path));
    // The path is moved away here, so this must stay the last use of it in the loop, after the
    // copy into the parameter versions and the lookup in the assembly.
    if (owner) hold->_orderVersions.emplace(std::move(node.row.path), node.orderVersion);
  }
  return product;
}

// Finds what an address names without reading its rows. A failed transaction gives no point and
// sets the error.
std::optional<ProductPoint> Repository::Resolve(const ProductAddress& address, std::string& error) {
  Transaction transaction(*_store);
  transaction.BeginRead();
  std::optional<ProductPoint> point = ResolvePoint(transaction, address);
  if (!transaction.Commit()) {
    error = "cannot read " + ShownAddress({_address, address.root, address.name, address.revision}) + ": " +
            transaction.Error();
    return std::nullopt;
  }
  return point;
}

// Reads the same rows as a load but makes a plain state of them, with no Product and no hold.
std::optional<ProductState> Repository::ReadState(const ProductAddress& address, std::string& error) {
  const ProductAddress here{_address, address.root, address.name, address.revision};
  LineRows rows;
  {
    Transaction transaction(*_store);
    transaction.BeginRead();
    if (std::optional<ProductPoint> point = ResolvePoint(transaction, here))
      rows = ReadPointRows(transaction, here.root, *point);
    if (!transaction.Commit()) {
      error = "cannot read " + ShownAddress(here) + ": " + transaction.Error();
      return std::nullopt;
    }
  }
  std::string why;
  // The rows are in memory by now, so the conversion runs after the transaction has ended. It
  // reports trouble through why, and a state that comes with a reason is dropped.
  ProductState state = StateOfLine(std::move(rows), why);
  if (!why.empty()) {
    error = "cannot read " + ShownAddress(here) + ": " + why;
    return std::nullopt;
  }
  return state;
}

// The main line is the one with the empty name. A root without such a row calls no callback, so
// the result is 0 with no error set.
std::int64_t Repository::Head(const std::string& root, std::string& error) {
  std::int64_t head = 0;
  std::string why;
  if (!_store->Run(
          "SELECT head FROM lines WHERE root = $1 AND name = ''", {root},
          [&](const SqlRow& row) { head = row.Integer(0); }, why))
    error = "cannot read " + Shown() + "#" + root + ": " + why;
  return head;
}

// A read-only point answers with its own revision and does not ask the store. For a line the
// current head is read, which may be past the revision this session holds; 0 means that the read
// failed or that the line has no row.
std::int64_t RepositoryProduct::StoredHead(std::string& error) const {
  if (_point.ReadOnly()) return _revision;
  std::int64_t head = 0;
  std::string why;
  if (!_repository->_store->Run(
          "SELECT head FROM lines WHERE root = $1 AND name = $2", {_address.root, _point.line},
          [&](const SqlRow& row) { head = row.Integer(0); }, why))
    error = "cannot read " + Shown() + ": " + why;
  return head;
}

// No result with no error set means that the root has no such revision; a failed query sets the
// error.
std::optional<RevisionInfo> Repository::Revision(const std::string& root, std::int64_t number, std::string& error) {
  std::optional<RevisionInfo> found;
  std::string why;
  if (!_store->Run(
          "SELECT author, committed_at, command, line, parent, merged, login FROM revisions "
          "WHERE root = $1 AND revision = $2",
          {root, number},
          [&](const SqlRow& row) {
            // A NULL parent or merged revision becomes 0, which stands for none: the history takes
            // a revision for a merge only when merged is above 0.
            found = RevisionInfo{number,
                                 std::string(row.Text(0)),
                                 std::string(row.Text(1)),
                                 std::string(row.Text(2)),
                                 std::string(row.Text(3)),
                                 row.IsNull(4) ? 0 : row.Integer(4),
                                 row.IsNull(5) ? 0 : row.Integer(5),
                                 std::string(row.Text(6))};
          },
          why))
    error = "cannot read " + Shown() + "#" + root + ": " + why;
  return found;
}

std::string Repository::Login() {
  return LoginOf(*_store);
}

} // namespace qor
