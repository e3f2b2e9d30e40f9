// A product as the server holds it for the sessions that view it: what the pages read of it, on
// the platform's thread.
#include "ProductCopy.h"

#include "HeapUse.h"

#include "Platform/ProductTree.h"
#include "Platform/Repository.h"
#include "Platform/WorkProgress.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>
#include <stop_token>
#include <thread>

namespace zundrel::web {

namespace {

using nlohmann::json;

constexpr std::uint64_t kMiB = 1u << 20;

/// Stops a load once the heap has grown past a budget: it watches beside the loading thread, which
/// is busy loading, and cancels the load's progress (the load then fails and keeps nothing).
class LoadGuard {
public:
  // A budget of 0 starts no thread. Otherwise the thread keeps a reference to the progress, so the
  // progress must outlive the guard; the jthread's destructor asks it to stop and joins it.
  LoadGuard(qor::WorkProgress& progress, std::uint64_t start, std::uint64_t budget) {
    if (budget == 0) return;
    _watch = std::jthread([&progress, start, budget](std::stop_token stop) {
      std::mutex mutex;
      std::condition_variable_any wake;
      std::unique_lock lock(mutex);
      while (!stop.stop_requested()) {
        // The limit is the heap at the start plus the budget: with 300 MiB in use at the start and
        // a budget of 200, the load is cancelled once the heap passes 500 MiB.
        if (HeapInUse() > start + budget) {
          progress.Cancel();
          return;
        }
        // The predicate stays false, so the wait ends after 20 ms or as soon as a stop is
        // requested. A finished load therefore does not wait out the interval. The mutex is local
        // because it guards no data; the wait merely needs a lock.
        wake.wait_for(lock, stop, std::chrono::milliseconds(20), [] { return false; });
      }
    });
  }

private:
  std::jthread _watch;
};

// The heap can also shrink between two readings. The difference is unsigned, so going from 300 to
// 250 must give 0 here and not wrap round to a huge number.
std::uint64_t Grown(std::uint64_t before) {
  const std::uint64_t now = HeapInUse();
  return now > before ? now - before : 0;
}

} // namespace

std::string ProductCopy::TooLargeMessage(const std::string& root, std::uint64_t budget) {
  return "the product " + root + " needs more than the " + std::to_string(budget / kMiB) +
         " MiB a session may use on this server (zundrel serve --session-memory); open it in the studio, or ask "
         "for a server with a higher limit";
}

namespace {

/// The kind a tree node shows.
const char* KindOf(QORBaseUnknown* node) {
  return qor::tree::IsObject(node) ? "object" : "aggregation";
}

} // namespace

std::unique_ptr<qor::Product> LoadWithin(const std::shared_ptr<qor::Repository>& repository, const std::string& root,
                                         std::uint64_t memoryBudget, std::unique_ptr<qor::RepositoryProduct>& hold,
                                         std::string& error, ViewRefusal& refusal) {
  refusal = ViewRefusal::None;
  const std::uint64_t before = HeapInUse();
  qor::WorkProgress progress;
  std::unique_ptr<qor::Product> product;
  {
    // The guard lives in a block of its own so that its thread has been joined before the progress
    // is asked whether it was cancelled. It is declared after the progress, which it refers to.
    LoadGuard guard(progress, before, memoryBudget);
    product = repository->Load(root, hold, error, &progress);
  }
  if (!product) {
    // A cancelled progress is how a load over budget is told from one the repository could not do.
    // The load's own error is then replaced by the message that names the limit.
    refusal = progress.IsCancelled() ? ViewRefusal::TooLarge : ViewRefusal::Unavailable;
    if (progress.IsCancelled()) error = ProductCopy::TooLargeMessage(root, memoryBudget);
  }
  return product;
}

std::unique_ptr<ProductCopy> ProductCopy::Open(const std::shared_ptr<qor::Repository>& repository,
                                               const std::string& root, const qor::SessionSettings& settings,
                                               std::uint64_t memoryBudget, std::string& error, ViewRefusal& refusal) {
  // Measured before the load, so that the copy's memory use counts the product, its session and
  // the lists built by ReadHolders together. LoadWithin takes a reading of its own for the load
  // alone.
  const std::uint64_t before = HeapInUse();
  std::unique_ptr<qor::RepositoryProduct> hold;
  std::unique_ptr<qor::Product> product = LoadWithin(repository, root, memoryBudget, hold, error, refusal);
  if (!product) return nullptr;
  std::unique_ptr<ProductCopy> copy(new ProductCopy());
  copy->_repository = repository;
  copy->_root = root;
  copy->_memoryBudget = memoryBudget;
  // It commits nothing: the sessions that change the product change copies of their own.
  copy->_session = zundrel::Session::Take(std::move(product), settings, std::move(hold));
  // The session has to be current before ReadHolders walks the product's nodes.
  copy->MakeCurrent();
  copy->ReadHolders();
  copy->_memoryUse = Grown(before);
  // The guard samples at intervals and ends with the load, so growth between two samples, or from
  // the session and the holder lists, is caught here. Returning null destroys the copy, whose
  // destructor closes the session.
  if (memoryBudget != 0 && copy->_memoryUse > memoryBudget) {
    refusal = ViewRefusal::TooLarge;
    error = TooLargeMessage(root, memoryBudget);
    return nullptr;
  }
  return copy;
}

ProductCopy::~ProductCopy() {
  // A copy destroyed before Open gave it a session has nothing to close. Otherwise the session is
  // made current first, as for other work on the copy.
  if (_session) {
    MakeCurrent();
    _session->Close();
  }
}

std::int64_t ProductCopy::Revision() const {
  return _session->Repository() ? _session->Repository()->Revision() : 0;
}

void ProductCopy::MakeCurrent() {
  _session->MakeCurrent(nullptr);
}

// Both structures hold pointers to the product's nodes and follow its order, so they are rebuilt
// together. Refresh calls this when a reorder came in and then drops the index too, since the
// index goes by row numbers.
void ProductCopy::ReadHolders() {
  _groups.Build(_session->Product().GetRoot());
  _aggregationsOf.clear();
  for (const zundrel::ParameterGroups::Group& group : _groups.Groups()) {
    if (qor::tree::IsObject(group.holder)) continue;
    // An aggregation shows under the object that holds it, however deep it is nested.
    QORBaseUnknown* owner = qor::tree::OwnerOf(group.holder);
    // The walk goes up past aggregations to the nearest object. If object A holds aggregation B
    // and B holds aggregation C, both B and C are listed directly under A. An aggregation with no
    // object above it is left out.
    while (owner && !qor::tree::IsObject(owner))
      owner = qor::tree::OwnerOf(owner);
    if (owner) _aggregationsOf[owner].push_back(group.holder);
  }
}

// The children flag is worked out from the same two sources TreeChildren lists, so the two must
// change together. A holder without a group has no parameters of its own and shows a count of 0.
json ProductCopy::NodeOf(QORBaseUnknown* holder) {
  const qor::Product& product = _session->Product();
  const zundrel::ParameterGroups::Group* group = _groups.GroupOf(holder);
  const bool object = qor::tree::IsObject(holder);
  const auto aggregations = _aggregationsOf.find(holder);
  const bool hasChildren = (object && qor::tree::CountChildObjects(holder) > 0) ||
                           (aggregations != _aggregationsOf.end() && !aggregations->second.empty());
  return json{{"path", product.PathOf(holder)},
              {"name", object ? zundrel::NodeDisplayName(holder) : qor::tree::IdOf(holder)},
              {"kind", KindOf(holder)},
              {"parameters", group ? group->count : 0},
              {"children", hasChildren}};
}

json ProductCopy::Summary() {
  MakeCurrent();
  const qor::Product& product = _session->Product();
  return json{{"root", _root},
              {"name", zundrel::NodeDisplayName(product.GetRoot())},
              {"revision", Revision()},
              {"rows", _groups.RowCount()},
              {"repository", _repository->Shown()},
              {"tree", NodeOf(product.GetRoot())}};
}

std::optional<json> ProductCopy::TreeChildren(const std::string& path, std::string& error) {
  MakeCurrent();
  QORBaseUnknown* node = _session->Product().Find(path);
  // An aggregation is accepted through its parameter group. A path that leads to another kind of
  // node, such as a parameter, is refused like a path that leads nowhere.
  if (!node || (!qor::tree::IsObject(node) && !_groups.GroupOf(node))) {
    error = "no object or aggregation at '" + path + "' in " + _root;
    return std::nullopt;
  }
  json children = json::array();
  if (const auto aggregations = _aggregationsOf.find(node); aggregations != _aggregationsOf.end())
    for (QORBaseUnknown* aggregation : aggregations->second)
      children.push_back(NodeOf(aggregation));
  if (qor::tree::IsObject(node))
    for (int position = 0; position < qor::tree::CountChildObjects(node); ++position)
      children.push_back(NodeOf(qor::tree::ChildObjectAt(node, position)));
  return json{{"path", path}, {"children", std::move(children)}};
}

json ProductCopy::RowOf(int row) {
  const qor::Product& product = _session->Product();
  QORBaseUnknown* node = _groups.NodeAt(row);
  const zundrel::ParameterSummary summary = zundrel::SummarizeNode(product, node);
  // A parameter that refers to another node shows the publication name of that node, not one of
  // its own.
  QORBaseUnknown* published = summary.referenceNode ? summary.referenceNode : node;
  return json{{"row", row},
              {"path", summary.path},
              {"holder", product.PathOf(_groups.HolderAt(row))},
              {"id", summary.id},
              {"title", summary.title},
              {"type", summary.type},
              {"value", summary.value},
              {"role", summary.role},
              {"description", summary.description},
              {"limits", summary.limits},
              {"tolerances", summary.tolerances},
              {"publication", _publications.NameFor(product, published)},
              {"reference", summary.reference}};
}

// The index is built at the first filter and not at load, so a copy that nobody filters does not
// pay for it. Rows calls this before each search, as Refresh may have cleared the index.
bool ProductCopy::EnsureIndex(std::string& error) {
  if (_index.IsBuilt()) return true;
  const std::uint64_t before = HeapInUse();
  const qor::Product& product = _session->Product();
  _index.Build(_groups.RowCount(), [&](int row) { return zundrel::SearchFieldsOf(product, _groups.NodeAt(row)); });
  const std::uint64_t grown = Grown(before);
  // The index shares the budget with the copy: with a budget of 100 MiB and 70 in use, an index of
  // 40 is cleared again and refused. The recorded use then stays at 70, and the copy goes on
  // serving unfiltered rows.
  if (_memoryBudget != 0 && _memoryUse + grown > _memoryBudget) {
    _index.Clear();
    error = "filtering " + _root + " needs more memory than is left of the " + std::to_string(_memoryBudget / kMiB) +
            " MiB a session may use (zundrel serve --session-memory)";
    return false;
  }
  _memoryUse += grown;
  return true;
}

std::optional<json> ProductCopy::Rows(const std::string& scope, const std::string& filter, int from, int count,
                                      FilterCache& cache, std::string& error) {
  MakeCurrent();
  // What the page shows: a list of rows of the product-wide list, as a range or as the rows found.
  int first = 0;
  int total = _groups.RowCount();
  const std::vector<int>* found = nullptr;
  const std::vector<std::string> words = SearchWords(filter);
  // A filter with words goes before the scope and searches the whole product. A filter that yields
  // no words counts as none, and the scope decides.
  if (!words.empty()) {
    if (!EnsureIndex(error)) return std::nullopt;
    // The search is skipped while the filter's text and the generation are those of the last
    // search, so scrolling through the windows of one result does not search again.
    if (!cache.filter || *cache.filter != filter || cache.generation != _generation) {
      cache.found = _index.Find(words);
      cache.filter = filter;
      cache.generation = _generation;
    }
    found = &cache.found;
    total = static_cast<int>(cache.found.size());
  } else if (!scope.empty()) {
    QORBaseUnknown* holder = _session->Product().Find(scope);
    if (!holder || (!qor::tree::IsObject(holder) && !_groups.GroupOf(holder))) {
      error = "no object or aggregation at '" + scope + "' in " + _root;
      return std::nullopt;
    }
    const zundrel::ParameterGroups::Group* group = _groups.GroupOf(holder);
    // A group's rows lie side by side in the product-wide list, so a holder is shown as a start
    // and a length. A holder without a group gives an empty list, not an error.
    first = group ? group->first : 0;
    total = group ? group->count : 0;
  }
  // The window is cut to what exists: from 250 with count 100 in a list of 260 gives the last 10
  // rows, and a start past the end gives none. A negative count is read as 0.
  from = std::clamp(from, 0, total);
  const int end = std::min(total, from + std::max(count, 0));
  json rows = json::array();
  // The position in the window is turned into a product-wide row: position 3 of a holder that
  // starts at row 40 is row 43, while with a filter it is the fourth row found.
  for (int at = from; at < end; ++at)
    rows.push_back(RowOf(found ? (*found)[static_cast<std::size_t>(at)] : first + at));
  return json{{"revision", Revision()}, {"total", total}, {"from", from}, {"rows", std::move(rows)}};
}

std::optional<json> ProductCopy::History(qor::Repository& repository, const std::string& path, std::string& error) {
  MakeCurrent();
  const qor::Product& product = _session->Product();
  const zundrel::ParameterSummary summary = zundrel::SummarizeNode(product, product.Find(path));
  if (!summary.isParameter) {
    error = "no parameter at '" + path + "' in " + _root;
    return std::nullopt;
  }
  std::vector<qor::ParameterRevision> history = repository.History(_root, path, error);
  if (!error.empty()) return std::nullopt;
  json revisions = json::array();
  for (auto entry = history.rbegin(); entry != history.rend(); ++entry) {
    json fields = json::array();
    for (const qor::FieldChange& field : entry->fields)
      fields.push_back(json{{"field", field.field}, {"before", field.before}, {"after", field.after}});
    revisions.push_back(json{{"revision", entry->revision.number},
                             {"author", entry->revision.author},
                             {"time", entry->revision.time},
                             {"command", entry->revision.command},
                             {"fields", std::move(fields)}});
  }
  return json{{"path", path}, {"title", summary.title}, {"revision", Revision()}, {"revisions", std::move(revisions)}};
}

std::optional<json> ProductCopy::Refresh(std::string& error) {
  MakeCurrent();
  const std::int64_t before = Revision();
  qor::ProductChange change = _session->Reload(error);
  // Null stands for two outcomes, a failure and no new revision. The caller tells them apart by
  // whether the error is filled, as ProductCopies::Bring does.
  if (!error.empty() || Revision() == before) return std::nullopt;
  const qor::Product& product = _session->Product();
  // A set, so that a path reached both as a changed parameter and as the owner of a reorder is
  // sent once.
  std::set<std::string> paths;
  bool reordered = false;
  for (QORBaseUnknown* parameter : change.ChangedParameters())
    paths.insert(product.PathOf(parameter));
  for (const qor::ProductChange::Reorder& reorder : change.Reorders()) {
    paths.insert(product.PathOf(reorder.owner));
    reordered = true;
  }
  if (change.PublicationsChanged() || !change.PublicationTargets().empty()) _publications.Clear();
  // The filter's rows are found again at the next keystroke or window; a reorder moves rows, so
  // the index is read again then too.
  ++_generation;
  // Without a reorder the rows keep their numbers, and it is enough to update the changed rows of
  // the index. A parameter that has no row is passed over; if an update fails the whole index is
  // dropped, and the next filter builds it anew.
  if (reordered) {
    ReadHolders();
    _index.Clear();
  } else if (_index.IsBuilt()) {
    for (QORBaseUnknown* parameter : change.ChangedParameters()) {
      const int row = _groups.RowOfNode(parameter);
      if (row >= 0 && !_index.Update(row, zundrel::SearchFieldsOf(product, parameter))) {
        _index.Clear();
        break;
      }
    }
  }
  // Who committed the revision is extra: when that cannot be read, the change is still reported,
  // without author, time and command.
  std::string ignored;
  std::optional<qor::RevisionInfo> info = _repository->Revision(_root, Revision(), ignored);
  json changed{{"root", _root},
               {"revision", Revision()},
               {"from", before},
               {"paths", json(std::vector<std::string>(paths.begin(), paths.end()))}};
  if (info) {
    changed["author"] = info->author;
    changed["time"] = info->time;
    changed["command"] = info->command;
  }
  return changed;
}

} // namespace zundrel::web
