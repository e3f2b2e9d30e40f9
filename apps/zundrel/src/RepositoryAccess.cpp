// Addresses of the command line opened, for the commands that work on a repository.
#include "RepositoryAccess.h"

#include "CommandLine.h"

namespace zundrel {

std::optional<OpenedProduct> OpenProductAddress(const std::string& text, qor::Repository::OpenMode mode,
                                                std::string& error) {
  std::optional<qor::ProductAddress> address = qor::ParseProductUrl(text, ".", error);
  if (!address) return std::nullopt;
  std::shared_ptr<qor::Repository> repository = qor::Repository::Open(address->repository, mode, error);
  if (!repository) return std::nullopt;
  return OpenedProduct{std::move(repository), std::move(*address)};
}

std::shared_ptr<qor::Repository> OpenRepository(const std::string& url, qor::Repository::OpenMode mode,
                                                std::optional<qor::ProductAddress>* named, std::string& error) {
  if (url.find('#') == std::string::npos) {
    std::optional<qor::RepositoryAddress> address = qor::ParseRepositoryUrl(url, ".", error);
    return address ? qor::Repository::Open(*address, mode, error) : nullptr;
  }
  // Read as a product's address is, so that a '#' is judged where it stands.
  std::optional<OpenedProduct> opened = OpenProductAddress(url, mode, error);
  if (!opened) return nullptr;
  if (named) *named = opened->address;
  return opened->repository;
}

int StatusOf(const qor::CommitOutcome& outcome) {
  if (outcome.Committed()) return 0;
  return outcome.result == qor::CommitOutcome::Result::Refused ? 1 : kCannotRun;
}

} // namespace zundrel
