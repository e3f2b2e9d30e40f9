// One browser session's view of a product: the copy it reads (shared with the other sessions of
// the same user at the same revision), the session's own connection, through which it reads the
// history and is told what it may read, and what its filter found last. Platform thread only.
#pragma once

#include "ProductCopy.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace zundrel::web {

class ProductView {
public:
  ProductView(std::shared_ptr<ProductCopy> copy, std::shared_ptr<qor::Repository> repository)
      : _copy(std::move(copy)), _repository(std::move(repository)) {}

  const std::string& Root() const { return _copy->Root(); }
  std::int64_t Revision() const { return _copy->Revision(); }
  std::uint64_t MemoryUse() const { return _copy->MemoryUse(); }
  const ProductCopy& Copy() const { return *_copy; }
  /// Reads `copy` from now on (a newer copy of the same product).
  void Read(std::shared_ptr<ProductCopy> copy) { _copy = std::move(copy); }

  nlohmann::json Summary() { return _copy->Summary(); }
  std::optional<nlohmann::json> TreeChildren(const std::string& path, std::string& error) {
    return _copy->TreeChildren(path, error);
  }
  std::optional<nlohmann::json> Rows(const std::string& scope, const std::string& filter, int from, int count,
                                     std::string& error) {
    return _copy->Rows(scope, filter, from, count, _filter, error);
  }
  std::optional<nlohmann::json> History(const std::string& path, std::string& error) {
    return _copy->History(*_repository, path, error);
  }

private:
  std::shared_ptr<ProductCopy> _copy;
  std::shared_ptr<qor::Repository> _repository;
  FilterCache _filter;
};

} // namespace zundrel::web
