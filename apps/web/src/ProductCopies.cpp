// The copies of products that the server's sessions read, one per user, product and revision.
#include "ProductCopies.h"

#include "Platform/Repository.h"

#include <vector>

namespace zundrel::web {

// Sharing rests on two checks of the revision: one to decide whether the found copy must be
// brought forward, one to see whether that worked. When nothing usable is found, a load replaces
// the entry under the key.
std::shared_ptr<ProductCopy> ProductCopies::Share(const std::string& user, const std::string& root, std::int64_t head,
                                                  const std::shared_ptr<qor::Repository>& repository,
                                                  const qor::SessionSettings& settings, std::uint64_t budget,
                                                  std::string& error, ViewRefusal& refusal) {
  refusal = ViewRefusal::None;
  const std::pair<std::string, std::string> key{user, root};
  if (const auto found = _copies.find(key); found != _copies.end() && head > 0) {
    if (std::shared_ptr<ProductCopy> copy = found->second.lock()) {
      // Bring returns nothing and reports a failure through the callback, so the revision is read
      // again: a copy at 7 asked for 9 that stays at 7 falls through to a fresh load.
      if (copy->Revision() < head) Bring(*copy);
      if (copy->Revision() >= head) {
        if (budget != 0 && copy->MemoryUse() > budget) {
          refusal = ViewRefusal::TooLarge;
          error = ProductCopy::TooLargeMessage(root, budget);
          return nullptr;
        }
        return copy;
      }
    }
  }
  std::unique_ptr<ProductCopy> loaded = ProductCopy::Open(repository, root, settings, budget, error, refusal);
  if (!loaded) return nullptr;
  std::shared_ptr<ProductCopy> copy(std::move(loaded));
  // The map keeps a weak pointer, so the caller's pointer is what keeps the copy alive.
  _copies[key] = copy;
  return copy;
}

void ProductCopies::Bring(ProductCopy& copy) {
  std::string error;
  std::optional<nlohmann::json> changed = copy.Refresh(error);
  // The pages say so; the next round tries again.
  if (!error.empty()) return _brought(copy, nlohmann::json{{"root", copy.Root()}, {"error", error}});
  if (changed) _brought(copy, *changed);
}

void ProductCopies::Refresh(const std::string& root, bool askHead) {
  // Strong pointers are gathered first: they keep the copies alive through the second loop, and a
  // callback run by Bring cannot disturb the walk over the map.
  std::vector<std::shared_ptr<ProductCopy>> copies;
  for (auto entry = _copies.begin(); entry != _copies.end();) {
    std::shared_ptr<ProductCopy> copy = entry->second.lock();
    if (!copy) {
      entry = _copies.erase(entry);
      continue;
    }
    if (root.empty() || copy->Root() == root) copies.push_back(std::move(copy));
    ++entry;
  }
  for (const std::shared_ptr<ProductCopy>& copy : copies) {
    if (askHead) {
      std::string error;
      const std::int64_t head = copy->Repository().Head(copy->Root(), error);
      // A copy whose head cannot be read is skipped without telling its readers.
      if (!error.empty() || head <= copy->Revision()) continue;
    }
    Bring(*copy);
  }
}

std::size_t ProductCopies::Count() {
  std::erase_if(_copies, [](const auto& entry) { return entry.second.expired(); });
  return _copies.size();
}

} // namespace zundrel::web
