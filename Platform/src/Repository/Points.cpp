// Names of branches and versions, and revision numbers, looked up; their rows read.
#include "Repository/Points.h"

#include "Platform/ShownText.h"

namespace qor::repository {

// Tries a revision's number first, then the lines, then the versions, so a line's name wins over a
// version's. Each kind of point gets its line filled in, which ReadPointRows needs to know whose
// rows to read.
std::optional<ProductPoint> ResolvePoint(Transaction& transaction, const ProductAddress& address) {
  const std::string& root = address.root;
  ProductPoint point;
  bool found = false;
  if (address.revision > 0) {
    point.kind = PointKind::Revision;
    point.revision = address.revision;
    transaction.Run("SELECT line FROM revisions WHERE root = $1 AND revision = $2", {root, address.revision},
                    [&](const SqlRow& row) {
                      found = true;
                      point.line = row.Text(0);
                    });
    if (transaction.Ok() && !found)
      transaction.Fail(EscapeControls(root) + " has no revision " + std::to_string(address.revision));
    return found && transaction.Ok() ? std::optional<ProductPoint>(point) : std::nullopt;
  }
  // The main line is stored under the empty name, so this one query serves both it and the
  // branches; the point's revision is the line's head.
  transaction.Run("SELECT head FROM lines WHERE root = $1 AND name = $2", {root, address.name}, [&](const SqlRow& row) {
    found = true;
    point.revision = row.Integer(0);
  });
  if (found) {
    point.kind = address.name.empty() ? PointKind::MainLine : PointKind::Branch;
    point.name = address.name;
    point.line = address.name;
    return transaction.Ok() ? std::optional<ProductPoint>(point) : std::nullopt;
  }
  // Without a name the main line was meant, and its absence means the product is missing. Failing
  // here keeps the message about branches and versions below from being given instead.
  if (transaction.Ok() && address.name.empty()) transaction.Fail("no product " + EscapeControls(root) + " there");
  // A version's row gives its revision, and the join finds the line that revision was made on.
  transaction.Run("SELECT v.revision, r.line FROM versions v JOIN revisions r ON r.root = v.root AND r.revision = "
                  "v.revision WHERE v.root = $1 AND v.name = $2",
                  {root, address.name}, [&](const SqlRow& row) {
                    found = true;
                    point.revision = row.Integer(0);
                    point.line = row.Text(1);
                  });
  if (transaction.Ok() && !found)
    transaction.Fail(EscapeControls(root) + " has no branch or version " + EscapeControls(address.name) +
                     " (zundrel branches lists them)");
  if (!found || !transaction.Ok()) return std::nullopt;
  point.kind = PointKind::Version;
  point.name = address.name;
  return point;
}

// For a version at revision 5 of a line whose head is 9, the current rows are read and the line's
// changes after 5 undone. After a failed read nothing is rewound, so the caller checks the
// transaction.
LineRows ReadPointRows(Transaction& transaction, const std::string& root, const ProductPoint& point) {
  const LineKey key = LineOf(root, point);
  LineRows rows = ReadLineRows(transaction, key);
  if (point.ReadOnly() && transaction.Ok()) Apply(ChangesSince(transaction, key, point.revision), point.revision, rows);
  return rows;
}

// The empty name finds the main line and so answers "a branch". A query that fails can leave the
// answer empty too, so the transaction has to be checked before a name is taken as free.
std::string OwnerOfName(Transaction& transaction, const std::string& root, const std::string& name) {
  std::string owner;
  transaction.Run("SELECT 'a branch' FROM lines WHERE root = $1 AND name = $2 UNION ALL "
                  "SELECT 'a version' FROM versions WHERE root = $1 AND name = $2",
                  {root, name}, [&](const SqlRow& row) { owner = row.Text(0); });
  return owner;
}

} // namespace qor::repository
