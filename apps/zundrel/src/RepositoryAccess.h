// What the repository commands share: an address of the command line read and its repository
// opened, and the status a refusal of the repository gives.
#pragma once

#include "Platform/Repository.h"

#include <memory>
#include <optional>
#include <string>

namespace zundrel {

/// A product's address as the command line wrote it, with its repository open.
struct OpenedProduct {
  std::shared_ptr<qor::Repository> repository;
  qor::ProductAddress address;
};

/// Reads `URL#ROOT[@NAME|@N]` (a relative SQLite path from the working folder) and opens its
/// repository; null with `error` set.
std::optional<OpenedProduct> OpenProductAddress(const std::string& text, qor::Repository::OpenMode mode,
                                                std::string& error);

/// The repository of `url` (URL, or a product's address whose root and name go to `named`).
std::shared_ptr<qor::Repository> OpenRepository(const std::string& url, qor::Repository::OpenMode mode,
                                                std::optional<qor::ProductAddress>* named, std::string& error);

/// The exit status of a write the repository did not make: 1 when another session's change (or a
/// merge's conflicts) stood in its way, else 2.
int StatusOf(const qor::CommitOutcome& outcome);

} // namespace zundrel
