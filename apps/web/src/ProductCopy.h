// One product of the repository as the server holds it, loaded once and read by every session
// that views it at the same revision (copy on write: a session that changes the product edits a
// copy of its own, PageEditor): a platform session of its own on the product (the journal
// library's Session, as the runner and the studio set one up), the list of every parameter holder
// by holder, the filter's index, and what the pages read of them: tree nodes, windows of rows, a
// parameter's history. Lives and works on the platform's thread only.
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
class Product;
class Repository;
class RepositoryProduct;
} // namespace qor

namespace zundrel::web {

/// Why a copy could not be given.
enum class ViewRefusal {
  None,
  /// The repository has no such product, or failed.
  Unavailable,
  /// Loading it took more memory than a session may use.
  TooLarge,
};

/// What one session's filter found last in a copy.
struct FilterCache {
  std::optional<std::string> filter;
  std::vector<int> found;
  /// The copy's generation it was found in: a revision brought in since finds again.
  std::uint64_t generation = 0;
};

/// Loads `root` from `repository`, stopped and refused (TooLarge) once the heap has grown by more
/// than `memoryBudget` bytes (0: no limit): the product and its hold, or null with `error` and
/// `refusal` set.
std::unique_ptr<qor::Product> LoadWithin(const std::shared_ptr<qor::Repository>& repository, const std::string& root,
                                         std::uint64_t memoryBudget, std::unique_ptr<qor::RepositoryProduct>& hold,
                                         std::string& error, ViewRefusal& refusal);

class ProductCopy {
public:
  /// Loads `root` from `repository`; the load is stopped, and the copy refused (TooLarge), once
  /// the heap has grown by more than `memoryBudget` bytes (0: no limit). Null with `error` and
  /// `refusal` set when refused.
  static std::unique_ptr<ProductCopy> Open(const std::shared_ptr<qor::Repository>& repository, const std::string& root,
                                           const qor::SessionSettings& settings, std::uint64_t memoryBudget,
                                           std::string& error, ViewRefusal& refusal);
  ~ProductCopy();
  ProductCopy(const ProductCopy&) = delete;
  ProductCopy& operator=(const ProductCopy&) = delete;

  const std::string& Root() const { return _root; }
  /// The revision this copy holds.
  std::int64_t Revision() const;
  /// What the copy holds on the heap (measured when it was loaded and when its index was built).
  std::uint64_t MemoryUse() const { return _memoryUse; }
  /// Counts the revisions brought in: what a session found in an older one is found again.
  std::uint64_t Generation() const { return _generation; }
  /// The repository it was read from, and keeps reading from.
  qor::Repository& Repository() const { return *_repository; }
  /// The message that refuses a product larger than `budget`.
  static std::string TooLargeMessage(const std::string& root, std::uint64_t budget);

  /// {root, name, revision, rows, repository, tree: the root's node}.
  nlohmann::json Summary();
  /// The nodes under the object or aggregation at `path`: its aggregations, then its
  /// sub-objects; null with `error` when `path` names none.
  std::optional<nlohmann::json> TreeChildren(const std::string& path, std::string& error);
  /// Rows `from` to `from + count` of the list the page shows: every parameter of the holder at
  /// `scope`, or of the product when `scope` is empty or a filter is typed (the rows whose texts
  /// hold every word of `filter`, kept in `cache` for the next window), with the total. Null with
  /// `error` when `scope` names no holder, or the filter's index would take more memory than is
  /// left to the session.
  std::optional<nlohmann::json> Rows(const std::string& scope, const std::string& filter, int from, int count,
                                     FilterCache& cache, std::string& error);
  /// The revisions that changed the parameter at `path`, newest first, field by field, as
  /// `repository` (the reader's own connection) tells them.
  std::optional<nlohmann::json> History(qor::Repository& repository, const std::string& path, std::string& error);

  /// Brings in what other sessions committed since the copy read the product; the paths of the
  /// parameters and orders that changed and the new revision, or null when nothing did.
  std::optional<nlohmann::json> Refresh(std::string& error);

private:
  ProductCopy() = default;
  /// Makes this copy's session the platform's current one: every job on the copy starts so.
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
  std::uint64_t _generation = 1;
  ParameterGroups _groups;
  PublicationIndex _publications;
  /// The aggregations of each object, in their order.
  std::unordered_map<const QORBaseUnknown*, std::vector<QORBaseUnknown*>> _aggregationsOf;
  TextSearchIndex _index;
};

} // namespace zundrel::web
