// The products the server holds for its sessions to read: one copy of a product for every session
// of one user that views it at the same revision, so that a team looking at one large product
// holds it once (a session that changes it edits a copy of its own: PageEditor). On PostgreSQL a
// copy is shared only between the sessions of one user: what a copy holds was read through that
// user's connection, as the database lets that user read it. Platform thread only.
#pragma once

#include "ProductCopy.h"

#include "Platform/Settings.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace zundrel::web {

class ProductCopies {
public:
  /// Told when a copy brought in a revision, or could not: the copy, and what changed (or
  /// {root, error}).
  using Brought = std::function<void(const ProductCopy& copy, const nlohmann::json& changed)>;
  explicit ProductCopies(Brought brought) : _brought(std::move(brought)) {}

  /// A copy of `root` at revision `head` (or newer) for `user`: the one the user's sessions read
  /// already, brought to `head` first when it is behind, else one loaded now through
  /// `repository` within `budget` bytes (0: no limit). A copy larger than `budget` is refused as
  /// its load would be. Null with `error` and `refusal` set.
  std::shared_ptr<ProductCopy> Share(const std::string& user, const std::string& root, std::int64_t head,
                                     const std::shared_ptr<qor::Repository>& repository,
                                     const qor::SessionSettings& settings, std::uint64_t budget, std::string& error,
                                     ViewRefusal& refusal);
  /// Brings into every copy of `root` (every product: "") what was committed to it since it was
  /// read; with `askHead`, only into those whose product has a newer revision (each is asked).
  void Refresh(const std::string& root, bool askHead);
  /// The copies held now.
  std::size_t Count();

private:
  void Bring(ProductCopy& copy);

  Brought _brought;
  /// By user and root; a copy lives as long as a view reads it.
  std::map<std::pair<std::string, std::string>, std::weak_ptr<ProductCopy>> _copies;
};

} // namespace zundrel::web
