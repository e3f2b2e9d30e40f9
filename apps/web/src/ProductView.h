// One browser session's view of one product of the repository: a platform session of its own on
// the product (the journal library's Session, as the runner and the studio set one up), the list of
// every parameter holder by holder, the filter's index, and what the pages read of them: tree
// nodes, windows of rows, a parameter's history. Lives and works on the platform's thread only.
#pragma once

#include "TextSearch.h"

#include "Exchange/ParameterGroups.h"
#include "Exchange/ParameterSummary.h"
#include "Journal/Session.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace qor {
class Repository;
}

namespace zundrel::web {

/// Why a view could not be given.
enum class ViewRefusal {
  None,
  /// The repository has no such product, or failed.
  Unavailable,
  /// Loading it took more memory than a session may use.
  TooLarge,
};

class ProductView {
public:
  /// Loads `root` from `repository` for a session whose commits are by `author`; the load is
  /// stopped, and the view refused (TooLarge), once the heap has grown by more than `memoryBudget`
  /// bytes (0: no limit). Null with `error` and `refusal` set when refused.
  static std::unique_ptr<ProductView> Open(const std::shared_ptr<qor::Repository>& repository, const std::string& root,
                                           const std::string& author, const qor::SessionSettings& settings,
                                           std::uint64_t memoryBudget, std::string& error, ViewRefusal& refusal);
  ~ProductView();
  ProductView(const ProductView&) = delete;
  ProductView& operator=(const ProductView&) = delete;

  const std::string& Root() const { return _root; }
  /// The revision this view shows.
  std::int64_t Revision() const;
  /// What the view holds on the heap (measured when it was loaded and when its index was built).
  std::uint64_t MemoryUse() const { return _memoryUse; }

  /// {root, name, revision, rows, repository, tree: the root's node}.
  nlohmann::json Summary();
  /// The nodes under the object or aggregation at `path`: its aggregations, then its
  /// sub-objects; null with `error` when `path` names none.
  std::optional<nlohmann::json> TreeChildren(const std::string& path, std::string& error);
  /// Rows `from` to `from + count` of the list the page shows: every parameter of the holder at
  /// `scope`, or of the product when `scope` is empty or a filter is typed (the rows whose texts
  /// hold every word of `filter`), with the total. Null with `error` when `scope` names no holder,
  /// or the filter's index would take more memory than is left to the session.
  std::optional<nlohmann::json> Rows(const std::string& scope, const std::string& filter, int from, int count,
                                     std::string& error);
  /// The revisions that changed the parameter at `path`, newest first, field by field.
  std::optional<nlohmann::json> History(const std::string& path, std::string& error);

  /// Brings in what other sessions committed since the view read the product; the paths of the
  /// parameters and orders that changed and the new revision, or null when nothing did.
  std::optional<nlohmann::json> Refresh(std::string& error);

private:
  ProductView() = default;
  /// Makes this view's session the platform's current one: every job on the view starts so.
  void MakeCurrent();
  /// Reads the holders again (after a reorder, or at load).
  void ReadHolders();
  nlohmann::json NodeOf(QORBaseUnknown* holder);
  nlohmann::json RowOf(int row);
  /// Builds the filter's index when there is none; false with `error` when it would not fit.
  bool EnsureIndex(std::string& error);

  std::unique_ptr<zundrel::Session> _session;
  std::shared_ptr<qor::Repository> _repository;
  std::string _root;
  std::uint64_t _memoryBudget = 0;
  std::uint64_t _memoryUse = 0;
  zundrel::ParameterGroups _groups;
  zundrel::PublicationIndex _publications;
  /// The aggregations of each object, in their order.
  std::unordered_map<const QORBaseUnknown*, std::vector<QORBaseUnknown*>> _aggregationsOf;
  TextSearchIndex _index;
  /// The filter typed last and the rows it found.
  std::optional<std::string> _filter;
  std::vector<int> _found;
};

} // namespace zundrel::web
