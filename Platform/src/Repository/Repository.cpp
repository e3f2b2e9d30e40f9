// The repository's connections: opening a store, the statement hook of the tests, and the
// notifications of others' revisions. Its work is written once for both stores, a unit each:
// imports, loads, history, commits, refreshes and reverts.
#include "Platform/Repository.h"

#include "Repository/Rows.h"
#include "Repository/Schema.h"
#include "Repository/Store.h"
#include "Repository/UrlMask.h"

#include <cstdlib>
#include <cstring>

namespace qor {

using namespace repository;

Repository::Repository(RepositoryAddress address, std::unique_ptr<Store> store)
    : _address(std::move(address)), _store(std::move(store)) {}

Repository::~Repository() = default;

std::string Repository::Shown() const {
  return MaskPassword(_address.url);
}

std::shared_ptr<Repository> Repository::Open(const RepositoryAddress& address, OpenMode mode, std::string& error,
                                             const ConfinedFolder* beneath) {
  std::string why;
  std::unique_ptr<Store> store = address.kind == StoreKind::Sqlite ? OpenSqliteStore(address, mode, beneath, why)
                                                                   : OpenPostgresStore(address, why);
  if (!store || !PrepareRepository(*store, mode, why)) {
    error = "cannot open the repository " + MaskPassword(address.url) + ": " + why;
    return nullptr;
  }
  return std::shared_ptr<Repository>(new Repository(address, std::move(store)));
}

bool Repository::Initialize(const RepositoryAddress& address, std::string& error) {
  std::string why;
  std::unique_ptr<Store> store = address.kind == StoreKind::Sqlite
                                     ? OpenSqliteStore(address, OpenMode::Create, nullptr, why)
                                     : OpenPostgresStore(address, why);
  if (!store || !InitializeRepository(*store, why)) {
    error = "cannot make a repository in " + MaskPassword(address.url) + ": " + why;
    return false;
  }
  return true;
}

void Repository::SetStatementHook(std::function<void(int step)> hook) {
  _store->SetHook(std::move(hook));
}

bool Repository::Listen(std::string& error) {
  return _store->Listen(error);
}

int Repository::NotificationSocket() const {
  return _store->NotificationSocket();
}

std::vector<std::pair<std::string, std::int64_t>> Repository::TakeNotifications() {
  std::vector<std::pair<std::string, std::int64_t>> heard;
  for (const std::string& payload : _store->TakeNotifications()) {
    const std::size_t line = payload.rfind('\n');
    if (line == std::string::npos) continue;
    std::string root = payload.substr(0, line);
    // A long root is announced by its hash (no root holds a '/'): the root is found by it.
    if (root.starts_with(kHashedRoot)) {
      const std::string hash = root.substr(std::strlen(kHashedRoot));
      root.clear();
      std::string ignored;
      _store->Run(
          "SELECT root FROM products WHERE md5(root) = $1", {hash}, [&](const SqlRow& row) { root = row.Text(0); },
          ignored);
      if (root.empty()) continue;
    }
    heard.emplace_back(std::move(root), std::atoll(payload.c_str() + line + 1));
  }
  return heard;
}

} // namespace qor
