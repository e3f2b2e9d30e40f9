// Branches: started from a head, a version or a revision with that state as their own rows, and
// listed with where they start.
#include "Platform/Repository.h"

#include "Platform/ShownText.h"
#include "Repository/Outcomes.h"
#include "Repository/PointAddress.h"
#include "Repository/Points.h"
#include "Repository/Signatures.h"

namespace qor {

using namespace repository;

namespace {

/// The rows of the line `from` copied to the new line `to` as they are, on the store.
void CopyRows(Transaction& transaction, const std::string& root, const std::string& from, const std::string& to) {
  // Versions are copied unchanged, so a conflict on the new line still names the revision that
  // last wrote the row, even one made on the source line.
  transaction.Run("INSERT INTO nodes (root, line, path, owner, kind, place, entry, version, order_version) "
                  "SELECT root, $3, path, owner, kind, place, entry, version, order_version FROM nodes "
                  "WHERE root = $1 AND line = $2",
                  {root, from, to});
  // No version is copied here: that of the publications is kept once per line, in `lines`, and
  // MakeBranch carries it over.
  transaction.Run("INSERT INTO publications (root, line, place, name, target) "
                  "SELECT root, $3, place, name, target FROM publications WHERE root = $1 AND line = $2",
                  {root, from, to});
}

/// Puts the new line's copied rows back as its source line had them at `revision`.
void RewindCopy(Transaction& transaction, const LineKey& key, const Rewind& rewind, std::int64_t revision) {
  for (const Rewind::Part& part : rewind.parts) {
    if (part.kind == kParameterChange) {
      WriteEntry(transaction, key, part.path, part.before, revision);
    } else if (part.kind == kOrderChange) {
      // With exceptions off, malformed text parses to a discarded value, which is no array and so
      // yields an empty order instead of a throw.
      const json ids = json::parse(part.before, nullptr, false);
      std::vector<std::string> order;
      for (const json& id : ids.is_array() ? ids : json::array())
        if (id.is_string()) order.push_back(id.get<std::string>());
      WriteOrder(transaction, key, part.path, order, revision);
    } else {
      WritePublications(transaction, key, json::parse(part.before, nullptr, false), revision);
    }
  }
}

} // namespace

// Makes no revision of its own: the outcome carries the revision the branch starts from. A name
// already in use is Refused; other problems are Failed.
CommitOutcome Repository::MakeBranch(const ProductAddress& address, const std::string& name,
                                     const std::string& author) {
  // The repository is this object's own, whatever `address.repository` says; only the root, name
  // and revision come from the caller.
  const ProductAddress from{_address, address.root, address.name, address.revision};
  const std::string& root = from.root;
  const std::string prefix =
      "cannot start the branch " + EscapeControls(name) + " of " + EscapeControls(ShownAddress(from)) + ": ";
  std::string why = PointNameProblem(name);
  // Each step runs only if the one before succeeded, so `why` keeps the first failure, and
  // `signature` is set wherever it is dereferenced below.
  const std::optional<Signature> signature = why.empty() ? SignatureFor(*_store, author, why) : std::nullopt;
  if (signature) _store->PrepareWrites(why);
  if (!why.empty()) return Outcome(CommitOutcome::Result::Failed, prefix + why);

  Transaction transaction(*_store);
  transaction.BeginWrite();
  // Taken before anything is read, so that branches and commits of the product take turns.
  NextRevision(transaction, {root, ""});
  const std::optional<ProductPoint> point = ResolvePoint(transaction, from);
  if (transaction.Ok()) {
    if (const std::string owner = OwnerOfName(transaction, root, name); !owner.empty())
      return Outcome(CommitOutcome::Result::Refused,
                     prefix + "it is the name of " + owner + " of " + EscapeControls(root) + " already");
  }
  const LineKey source = point ? LineOf(root, *point) : LineKey{root, ""};
  const LineKey key{root, name};
  LineHead head;
  if (point)
    transaction.Run("SELECT publications_version FROM lines WHERE root = $1 AND name = $2", {root, source.line},
                    [&](const SqlRow& row) { head.publicationsVersion = row.Integer(0); });
  const std::int64_t start = point ? point->revision : 0;
  // The node and publication rows hold only the line's latest state, so a past point has to be
  // rebuilt. With the source at revision 12 and a start at 9, the rows are copied as of 12, then
  // what revisions 10 to 12 changed is put back and stamped 9.
  const Rewind rewind = point && point->ReadOnly() ? ChangesSince(transaction, source, start) : Rewind{};
  // Publications changed after the start are rewound too, so the later version just read no longer
  // fits them: changed at 11 with a start at 9, they get 9, the stamp RewindCopy gives them.
  for (const Rewind::Part& part : rewind.parts)
    if (part.kind == kPublicationsChange) head.publicationsVersion = start;
  // `$3` fills both head and from_revision: a new branch's head is the revision it starts from
  // until its first commit.
  transaction.Run("INSERT INTO lines (root, name, head, publications_version, from_revision, created_by, created_at) "
                  "VALUES ($1, $2, $3, $4, $3, $5, $6)",
                  {root, name, start, head.publicationsVersion, signature->author, NowText()});
  CopyRows(transaction, root, source.line, name);
  // Must follow CopyRows, since it overwrites the copied rows; for a branch from a head, `rewind`
  // is empty and they stay as copied.
  RewindCopy(transaction, key, rewind, start);
  if (!transaction.Commit()) return Outcome(CommitOutcome::Result::Failed, prefix + transaction.Error());
  return Outcome(CommitOutcome::Result::Committed, {}, start);
}

std::vector<LineInfo> Repository::Lines(const std::string& root, std::string& error) {
  std::vector<LineInfo> lines;
  std::string why;
  // The left join keeps lines that have no starting revision, shown as 0 and an empty name.
  // `r.line` is the line that revision was committed on, which can differ from the one branched
  // from: a branch of a branch without commits of its own shows the line further back.
  if (!_store->Run(
          "SELECT l.name, l.head, l.from_revision, r.line, l.created_by, l.created_at FROM lines l "
          "LEFT JOIN revisions r ON r.root = l.root AND r.revision = l.from_revision WHERE l.root = $1 ORDER BY l.name",
          {root},
          [&](const SqlRow& row) {
            lines.push_back({std::string(row.Text(0)), row.Integer(1), row.IsNull(2) ? 0 : row.Integer(2),
                             row.IsNull(3) ? std::string() : std::string(row.Text(3)), std::string(row.Text(4)),
                             std::string(row.Text(5))});
          },
          why))
    error = "cannot read " + Shown() + "#" + EscapeControls(root) + ": " + why;
  else if (lines.empty())
    error = "cannot read " + Shown() + "#" + EscapeControls(root) + ": no product " + EscapeControls(root) + " there";
  return lines;
}

} // namespace qor
