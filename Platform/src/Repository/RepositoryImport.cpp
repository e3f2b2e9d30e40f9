// Imports: a product's tree written as rows, its first revision.
#include "Platform/Repository.h"

#include "Platform/ProductModel.h"
#include "Platform/ShownText.h"
#include "Product/ProductData.h"
#include "Repository/Rows.h"
#include "Repository/Signatures.h"

namespace qor {

using namespace repository;

namespace {

// One node of the tree on its way into the nodes table. An empty owner marks the root object and
// is stored as NULL, and kind points at one of the kind constants.
struct ImportRow {
  std::string path;
  std::string owner;
  const char* kind;
  std::int64_t place;
  std::string entry;
};

// Goes depth first, so a holder's row comes before the rows of what it holds. Places count within
// one owner and start at 0 in each call: with parameters A and B, where A holds C, the rows are A
// at 0, C at 0 and B at 1. Navigations take places in the same count as parameters.
void CollectParameterRows(const ProductNode& owner, std::vector<ImportRow>& rows) {
  std::int64_t place = 0;
  for (const ProductNode_var& child : owner.ChildParameters()) {
    rows.push_back(
        {child->Path(), owner.Path(), IsNavigation(*child) ? kNavigation : kParameter, place++, StoredEntry(*child)});
    if (child->HoldsParameters()) CollectParameterRows(*child, rows);
  }
}

// Adds the object's own row, then its parameters, then its sub-objects. Parameters and sub-objects
// are numbered separately, both from 0, so a place orders a row only among its own sort under one
// owner.
void CollectObjectRows(const ModelObject& object, const std::string& owner, std::int64_t place,
                       std::vector<ImportRow>& rows) {
  rows.push_back({object.Path(), owner, kObject, place, StoredEntry(object)});
  CollectParameterRows(object, rows);
  std::int64_t childPlace = 0;
  for (const ProductNode_var& child : object.ChildObjects()) {
    // The place advances inside the branch, so a child that is not a ModelObject leaves no gap in
    // the numbering.
    if (const auto* sub = dynamic_cast<const ModelObject*>(child.get()))
      CollectObjectRows(*sub, object.Path(), childPlace++, rows);
  }
}

} // namespace

// The tree is flattened and the author's signature found before the write transaction opens, so
// that the transaction holds little but the inserts. Every row goes through that one transaction,
// and a failed commit is reported as a failed import.
bool Repository::Import(const Product& product, const std::string& author, std::string& error) {
  const ProductData& data = product.Data();
  const std::string root = data.root->Id();
  std::vector<ImportRow> rows;
  CollectObjectRows(*data.root, "", 0, rows);
  std::string why;
  const std::optional<Signature> signature = SignatureFor(*_store, author, why);
  // PrepareWrites runs only once there is a signature, so the reason reported is that of the first
  // step that failed.
  if (!signature || !_store->PrepareWrites(why)) {
    error = "cannot import " + EscapeControls(root) + " into " + Shown() + ": " + why;
    return false;
  }
  Transaction transaction(*_store);
  transaction.BeginWrite();
  // Two imports of one root at once: the second waits for the first and then finds its row.
  bool inserted = false;
  // RETURNING gives a row only when the insert took place; on a conflict the callback is not
  // called and inserted stays false. The last revision starts at 1 because the import itself is
  // revision 1.
  transaction.Run("INSERT INTO products (root, settings, last_revision) VALUES ($1, $2, 1) "
                  "ON CONFLICT (root) DO NOTHING RETURNING root",
                  {root, StoredSettings(data.settings)}, [&](const SqlRow&) { inserted = true; });
  // Ok is asked first so that a statement that failed for another reason keeps its own message.
  if (transaction.Ok() && !inserted) transaction.Fail("it already holds a product " + EscapeControls(root));
  const LineKey main{root, ""};
  transaction.Run("INSERT INTO lines (root, name, head, publications_version, from_revision, created_by, created_at) "
                  "VALUES ($1, '', 1, 1, NULL, $2, $3)",
                  {root, signature->author, NowText()});
  // The two zeros are the parent and the merged revision: an import comes from neither.
  InsertRevision(transaction, main, 1, RevisionRow{signature->author, signature->login, "import", 0, 0, {}});
  if (_store->CopiesRows()) {
    // One statement for the whole tree: a million INSERTs would wait for a million answers.
    std::size_t next = 0;
    // The callback is asked for one row at a time and fills the values in the order of the column
    // list; returning false ends the copy.
    transaction.CopyRows("nodes (root, line, path, owner, kind, place, entry, version, order_version)",
                         [&](std::vector<SqlValue>& values) {
                           if (next == rows.size()) return false;
                           // The strings are moved out below, so rows cannot be read again after
                           // the copy.
                           ImportRow& row = rows[next++];
                           values.emplace_back(root);
                           values.emplace_back(std::string());
                           values.emplace_back(std::move(row.path));
                           values.push_back(row.owner.empty() ? SqlValue(nullptr) : SqlValue(std::move(row.owner)));
                           values.emplace_back(std::string(row.kind));
                           values.emplace_back(row.place);
                           values.emplace_back(std::move(row.entry));
                           // Both versions are the number of the revision that wrote them, here 1;
                           // a refresh compares them with the versions a session holds.
                           values.emplace_back(std::int64_t{1});
                           values.emplace_back(std::int64_t{1});
                           return true;
                         });
  } else {
    for (const ImportRow& row : rows) {
      transaction.Run("INSERT INTO nodes (root, line, path, owner, kind, place, entry, version, order_version) "
                      "VALUES ($1, '', $2, $3, $4, $5, $6, 1, 1)",
                      {root, row.path, row.owner.empty() ? SqlValue(nullptr) : SqlValue(row.owner),
                       std::string(row.kind), row.place, row.entry});
    }
  }
  // Ports keep their order through the place. A port without a target is stored with an empty
  // target path, not NULL.
  std::int64_t place = 0;
  for (const QORHandle<ParameterPort>& port : data.root->Ports()) {
    transaction.Run("INSERT INTO publications (root, line, place, name, target) VALUES ($1, '', $2, $3, $4)",
                    {root, place++, port->Id(), port->Target() ? port->Target()->Path() : std::string()});
  }
  if (!transaction.Commit()) {
    error = "cannot import " + EscapeControls(root) + " into " + Shown() + ": " + transaction.Error();
    return false;
  }
  return true;
}

// An empty list can mean an empty store or a failed read; only the error text, set on failure and
// otherwise left alone, tells them apart.
std::vector<std::string> Repository::Roots(std::string& error) {
  std::vector<std::string> roots;
  std::string why;
  if (!_store->Run(
          "SELECT root FROM products ORDER BY root", {}, [&](const SqlRow& row) { roots.emplace_back(row.Text(0)); },
          why))
    error = "cannot read " + Shown() + ": " + why;
  return roots;
}

} // namespace qor
