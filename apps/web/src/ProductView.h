// One browser session's view of a product: the copy it reads (shared with the other sessions of
// the same user at the same revision), the session's own connection, through which it reads the
// history and is told what it may read, and what its filter found last. Platform thread only.
#pragma once

#include "ProductCopy.h"

#include "Platform/ProductCompare.h"
#include "Platform/Repository.h"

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

  /// What the main line's head changed from `other` (a version's or a branch's name, or a revision's
  /// number), as `zundrel diff --json` gives it; read from the repository's rows through the
  /// session's own connection, so that only what its user may read is compared.
  std::optional<nlohmann::json> Compare(const std::string& other, std::string& error) {
    if (other.empty()) {
      error = "Name a version, a branch or a revision to compare with.";
      return std::nullopt;
    }
    qor::ProductAddress before{{}, Root(), other, 0};
    if (other.find_first_not_of("0123456789") == std::string::npos) {
      before.name.clear();
      before.revision = other.size() > 18 ? -1 : std::stoll(other);
      if (before.revision < 1) {
        error = "There is no revision " + other + ".";
        return std::nullopt;
      }
    }
    std::optional<qor::ProductState> old = _repository->ReadState(before, error);
    std::optional<qor::ProductState> head =
        old ? _repository->ReadState(qor::ProductAddress{{}, Root(), "", 0}, error) : std::nullopt;
    if (!head) return std::nullopt;
    return nlohmann::json::parse(qor::DifferenceJson(qor::CompareStates(*old, *head), Root() + "@" + other, Root()));
  }

private:
  std::shared_ptr<ProductCopy> _copy;
  std::shared_ptr<qor::Repository> _repository;
  FilterCache _filter;
};

} // namespace zundrel::web
