// Commits: what a stretch of work changed in a product, written as one revision under the conflict
// rule (what a commit writes must be as its session read it).
#include "Platform/Repository.h"

#include "Platform/Facts.h"
#include "Platform/Formulas.h"
#include "Platform/ProductChanges.h"
#include "Platform/ProductModel.h"
#include "Product/ProductData.h"
#include "Repository/Outcomes.h"
#include "Repository/PointAddress.h"
#include "Repository/Rows.h"
#include "Repository/Signatures.h"

#include <unordered_set>

namespace qor {

using namespace repository;

RepositoryProduct::RepositoryProduct(std::shared_ptr<Repository> repository, ProductAddress address)
    : _repository(std::move(repository)), _address(std::move(address)) {}

RepositoryProduct::~RepositoryProduct() = default;

std::string RepositoryProduct::Shown() const {
  return ShownAddress(_address);
}

std::string RepositoryProduct::ReadOnlyReason() const {
  if (!_point.ReadOnly()) return "";
  return Shown() + " is " + DescribePoint(_point) + ", which never changes; to edit it, branch it: zundrel branch " +
         Shown() + " NEW";
}

namespace {

using Versions = std::unordered_map<std::string, std::int64_t>;

struct ParameterWrite {
  std::string path;
  std::string entry;
  /// The entry the store held, read under the conflict rule.
  std::string old;
  /// Only a formula's recompute wrote it: another session's later value is no conflict, for the
  /// value is recomputed on what the commit lands on (CommitRecomputing).
  bool recomputed = false;
};

struct OrderWrite {
  std::string owner;
  std::vector<std::string> ids;
  /// The order the store held, read under the conflict rule.
  std::vector<std::string> old;
};

/// What a commit writes: the changed parameters' entries and owners' orders as the product has
/// them now, and whether its publications changed.
struct CommitWrites {
  std::vector<ParameterWrite> parameters;
  std::vector<OrderWrite> orders;
  bool publications = false;
};

/// The paths that a formula's recompute wrote and nothing else did.
std::unordered_set<std::string> RecomputedOnly(const std::vector<Fact>& writes) {
  std::unordered_set<std::string> recomputed;
  std::unordered_set<std::string> written;
  for (const Fact& fact : writes) {
    if (fact.kind != FactKind::Write) continue;
    (fact.operation == "Recompute" ? recomputed : written).insert(fact.path);
  }
  std::erase_if(recomputed, [&written](const std::string& path) { return written.contains(path); });
  return recomputed;
}

CommitWrites WritesOf(const Product& product, const ProductChange& change, const std::vector<Fact>& facts) {
  CommitWrites writes;
  const std::unordered_set<std::string> recomputed = RecomputedOnly(facts);
  for (QORBaseUnknown* changed : change.ChangedParameters()) {
    const std::string path = product.PathOf(changed);
    if (path.empty()) continue;
    writes.parameters.push_back({path, StoredEntry(*NodeOf(changed)), {}, recomputed.contains(path)});
  }
  for (const ProductChange::Reorder& reorder : change.Reorders()) {
    const std::string owner = product.PathOf(reorder.owner);
    if (!owner.empty()) writes.orders.push_back({owner, product.ChildParameterIds(owner), {}});
  }
  writes.publications = change.PublicationsChanged();
  return writes;
}

/// The versions a session read, against which the conflict rule judges the store's.
struct ReadVersions {
  const Versions& parameters;
  const Versions& orders;
  std::int64_t publications;
};

/// The conflict rule: what the commit writes must be as the session read it. Empty when it is;
/// reads the stored states that the writes replace on the way. A value only recomputed that another
/// session changed since is no conflict: it is added to `recomputedSince`.
std::string FindConflict(Transaction& transaction, const LineKey& key, CommitWrites& writes, const ReadVersions& read,
                         std::int64_t storedPublications, std::vector<std::string>& recomputedSince) {
  const std::string& root = key.root;
  for (ParameterWrite& write : writes.parameters) {
    std::int64_t version = -1;
    transaction.Run("SELECT entry, version FROM nodes WHERE root = $1 AND line = $2 AND path = $3",
                    {root, key.line, write.path}, [&](const SqlRow& row) {
                      write.old = row.Text(0);
                      version = row.Integer(1);
                    });
    if (!transaction.Ok()) return {};
    if (version < 0) {
      transaction.Fail(write.path + " is not in the repository");
      return {};
    }
    auto known = read.parameters.find(write.path);
    if (known != read.parameters.end() && known->second == version) continue;
    if (write.recomputed) {
      recomputedSince.push_back(write.path);
      continue;
    }
    return write.path + " was changed by " + WhoAndWhen(transaction, root, version);
  }
  for (OrderWrite& write : writes.orders) {
    if (!transaction.Ok()) return {};
    std::int64_t version = -1;
    transaction.Run("SELECT order_version FROM nodes WHERE root = $1 AND line = $2 AND path = $3",
                    {root, key.line, write.owner}, [&](const SqlRow& row) { version = row.Integer(0); });
    auto known = read.orders.find(write.owner);
    if (known == read.orders.end() || known->second != version)
      return "the order of " + write.owner + "'s parameters was changed by " + WhoAndWhen(transaction, root, version);
    write.old = StoredOrder(transaction, key, write.owner);
  }
  if (writes.publications && storedPublications != read.publications)
    return "the publications of " + root + " were changed by " + WhoAndWhen(transaction, root, storedPublications);
  return {};
}

/// Writes the revision: its row, the new entries, orders and publications with a change row each,
/// and the write facts of its command.
void WriteRevision(Transaction& transaction, const LineKey& key, std::int64_t revision, const CommitWrites& writes,
                   const Product& product, const RevisionRow& row, const CommitInfo& info) {
  const std::string& root = key.root;
  InsertRevision(transaction, key, revision, row);
  ChangeRows changes(transaction, root, revision);
  for (const ParameterWrite& write : writes.parameters) {
    WriteEntry(transaction, key, write.path, write.entry, revision);
    changes.Add(kParameterChange, write.path, write.old, write.entry);
  }
  for (const OrderWrite& write : writes.orders) {
    WriteOrder(transaction, key, write.owner, write.ids, revision);
    changes.Add(kOrderChange, write.owner, IdsText(write.old), IdsText(write.ids));
  }
  if (writes.publications) {
    const std::string before = CurrentPublications(transaction, key);
    const std::string after = PublicationsText(*product.Data().root);
    WritePublications(transaction, key, json::parse(after), revision);
    changes.Add(kPublicationsChange, root, before, after);
  }
  std::int64_t writeSeq = 0;
  for (const Fact& fact : info.writes) {
    if (fact.kind != FactKind::Write) continue;
    transaction.Send("INSERT INTO writes (root, revision, seq, path, operation, arguments, result) "
                     "VALUES ($1, $2, $3, $4, $5, $6, $7)",
                     {root, revision, writeSeq++, fact.path, fact.operation, Dump(json(fact.arguments)),
                      static_cast<std::int64_t>(fact.result)});
  }
}

/// True when what a commit would write is what the repository holds already: each parameter's
/// entry, each owner's order and the publications. Writes that leave their part as stored are
/// dropped, so that a revision holds only what it changes.
bool LeavesAsStored(Transaction& transaction, const Product& product, const LineKey& key, CommitWrites& writes) {
  std::erase_if(writes.parameters, [](const ParameterWrite& write) { return write.entry == write.old; });
  std::erase_if(writes.orders, [](const OrderWrite& write) { return write.ids == write.old; });
  if (writes.publications && CurrentPublications(transaction, key) == PublicationsText(*product.Data().root))
    writes.publications = false;
  return writes.parameters.empty() && writes.orders.empty() && !writes.publications;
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
  return Commit(product, change, info, nullptr);
}

CommitOutcome RepositoryProduct::Commit(const Product& product, const ProductChange& change, const CommitInfo& info,
                                        std::vector<std::string>* recomputedSince) {
  if (change.IsEmpty()) return Outcome(CommitOutcome::Result::Committed, {});
  const LineKey key{_address.root, _point.line};
  const std::string prefix =
      "cannot commit " + (info.action.empty() ? info.command : info.action) + " to " + Shown() + ": ";
  if (_point.ReadOnly())
    return Outcome(CommitOutcome::Result::ReadOnly,
                   "cannot commit " + (info.action.empty() ? info.command : info.action) + ": " + ReadOnlyReason());
  CommitWrites writes = WritesOf(product, change, info.writes);

  Repository::Store& store = *_repository->_store;
  std::string why;
  const std::optional<Signature> signature = SignatureFor(store, info.author, why);
  if (signature) store.PrepareWrites(why);
  if (!why.empty()) return Outcome(CommitOutcome::Result::Failed, prefix + why);
  Transaction transaction(store);
  transaction.BeginWrite();
  LineHead head;
  const std::int64_t revision = NextRevision(transaction, key, &head);
  if (!recomputedSince) {
    for (ParameterWrite& write : writes.parameters)
      write.recomputed = false;
  }
  std::vector<std::string> recomputed;
  const std::string conflict =
      FindConflict(transaction, key, writes, {_parameterVersions, _orderVersions, _publicationsVersion},
                   head.publicationsVersion, recomputed);
  if (!conflict.empty() && transaction.Ok()) {
    return Outcome(CommitOutcome::Result::Refused,
                   prefix + conflict + " since this session read it; reload the product and try again");
  }
  if (!recomputed.empty() && transaction.Ok()) {
    *recomputedSince = std::move(recomputed);
    return Outcome(CommitOutcome::Result::Refused, prefix + recomputedSince->front() +
                                                       " was recomputed by another session since this session "
                                                       "read it; reload the product and try again");
  }
  if (transaction.Ok() && LeavesAsStored(transaction, product, key, writes)) {
    // Nothing differs from what the repository holds (an undo of what another session had made
    // so already, a value typed again): no revision.
    return Outcome(CommitOutcome::Result::Committed, {});
  }
  WriteRevision(transaction, key, revision, writes, product,
                RevisionRow{signature->author, signature->login, info.command, head.head, 0, {}}, info);
  FinishRevision(transaction, key, revision);
  if (!transaction.Commit()) return Outcome(CommitOutcome::Result::Failed, prefix + transaction.Error());

  for (const ParameterWrite& write : writes.parameters)
    _parameterVersions[write.path] = revision;
  for (const OrderWrite& write : writes.orders)
    _orderVersions[write.owner] = revision;
  if (writes.publications) _publicationsVersion = revision;
  // Revisions that others committed to the line in between are still to be read (Refresh).
  if (head.head == _revision) _revision = revision;
  return Outcome(CommitOutcome::Result::Committed, {}, revision);
}

CommitOutcome RepositoryProduct::CommitRecomputing(Product& product, ProductChange& change, CommitInfo info) {
  std::vector<std::string> recomputedSince;
  CommitOutcome outcome = Commit(product, change, info, &recomputedSince);
  if (recomputedSince.empty()) return outcome;
  // What the other sessions committed comes in; the formulas that this change recomputed are
  // computed again on it, and the whole commits as one revision.
  std::string error;
  Refresh(product, error);
  if (!error.empty()) return Outcome(CommitOutcome::Result::Failed, error);
  const std::unordered_set<std::string> recomputed = RecomputedOnly(info.writes);
  std::vector<std::string> changed;
  for (QORBaseUnknown* parameter : change.ChangedParameters()) {
    std::string path = product.PathOf(parameter);
    if (!recomputed.contains(path)) changed.push_back(std::move(path));
  }
  const std::size_t firstFact = FactCount();
  ChangeRecording recording(product);
  RecomputeDependents(product, changed);
  change.Absorb(recording.Finish());
  for (Fact& fact : FactsSince(firstFact))
    if (fact.kind == FactKind::Write) info.writes.push_back(std::move(fact));
  return Commit(product, change, info);
}

} // namespace qor
