// What the repository's tests share: the two stores behind one fixture type, a product opened from
// a repository with its hold, and commands made through the parameters' own writers.
#pragma once

#include "PostgresCluster.h"

#include "Framework/QORExtensions.h"
#include "Parameters/QORIPLMParameter.h"
#include "Parameters/QORParameterServices.h"
#include "Parameters/QORPublications.h"
#include "Platform/Facts.h"
#include "Platform/Formulas.h"
#include "Platform/ProductChanges.h"
#include "Platform/ProductModel.h"
#include "Platform/Repository.h"
#include "Platform/Settings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace zundrel::testing {

/// The cluster of the whole test program, started once on first use and stopped at exit.
inline PostgresCluster& Cluster() {
  static PostgresCluster cluster;
  return cluster;
}

/// A folder of its own for a test, removed afterwards.
class ScratchFolder {
public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zundrel-repo-XXXXXX").string();
    _path = ::mkdtemp(pattern.data());
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(_path, ignored);
  }
  const std::filesystem::path& Path() const { return _path; }

private:
  std::filesystem::path _path;
};

struct SqliteKind {
  static constexpr qor::StoreKind kKind = qor::StoreKind::Sqlite;
  /// A new empty repository's URL.
  static std::string NewRepository(const ScratchFolder& folder) {
    return "sqlite:" + (folder.Path() / "team.db").string();
  }
};

struct PostgresKind {
  static constexpr qor::StoreKind kKind = qor::StoreKind::Postgresql;
  static std::string NewRepository(const ScratchFolder&) {
    EXPECT_TRUE(Cluster().Running()) << Cluster().Error();
    return Cluster().NewDatabase();
  }
};

class StoreNames {
public:
  template <class T> static std::string GetName(int) {
    return T::kKind == qor::StoreKind::Sqlite ? "SQLite" : "PostgreSQL";
  }
};

inline bool IsPostgres(const std::string& url) {
  return url.starts_with("postgresql:");
}

/// Where `author` signs: on PostgreSQL the author is the login, so the URL connects as that login
/// (made the first time); on SQLite the URL as it is.
inline std::string UrlOf(const std::string& url, const std::string& author) {
  if (!IsPostgres(url) || author.empty()) return url;
  EXPECT_TRUE(Cluster().EnsureLogin(author)) << author;
  return PostgresCluster::AsLogin(url, author);
}

/// The name a command is given for `author`: on PostgreSQL none (the server records the login).
inline std::string AuthorFor(const std::string& url, const std::string& author) {
  return IsPostgres(url) ? std::string() : author;
}

/// A session's product read from a repository, with the hold that commits it.
struct OpenedProduct {
  std::shared_ptr<qor::Repository> repository;
  std::unique_ptr<qor::RepositoryProduct> hold;
  std::unique_ptr<qor::Product> product;
  std::string author;

  QORIPLMParameter_var Parameter(const std::string& path) const { return QORIPLMParameter_var(product->Find(path)); }
  /// Runs `work` on the product as one command and commits it; a refused or failed commit puts
  /// the product back, as a session does.
  qor::CommitOutcome Command(const std::string& name, const std::function<void(qor::Product&)>& work) {
    qor::Product::SetCurrent(product.get());
    const std::size_t firstFact = qor::FactCount();
    qor::ChangeRecording recording(*product);
    work(*product);
    const qor::ProductChange change = recording.Finish();
    qor::CommitInfo info{author, name, qor::FactsSince(firstFact), {}};
    qor::CommitOutcome outcome = hold->Commit(*product, change, info);
    if (!outcome.Committed()) change.Undo();
    return outcome;
  }
  /// The same as a session runs a command on a product with formulas: what depends on the work is
  /// recomputed within it, and the commit recomputes again on what another session committed.
  qor::CommitOutcome FormulaCommand(const std::string& name, const std::function<void(qor::Product&)>& work) {
    qor::Product::SetCurrent(product.get());
    const std::size_t firstFact = qor::FactCount();
    qor::ChangeRecording recording(*product);
    qor::FormulaCommand command(*product);
    work(*product);
    command.End();
    qor::ProductChange change = recording.Finish();
    qor::CommitInfo info{author, name, qor::FactsSince(firstFact), {}};
    qor::CommitOutcome outcome = hold->CommitRecomputing(*product, change, info);
    if (!outcome.Committed()) change.Undo();
    return outcome;
  }
};

/// `author`'s session on the product `root`: on PostgreSQL connected as that login.
inline OpenedProduct OpenProduct(const std::string& url, const std::string& root, const std::string& author) {
  OpenedProduct opened;
  opened.author = AuthorFor(url, author);
  std::string error;
  std::optional<qor::RepositoryAddress> address = qor::ParseRepositoryUrl(UrlOf(url, author), ".", error);
  EXPECT_TRUE(address) << error;
  if (!address) return opened;
  opened.repository = qor::Repository::Open(*address, qor::Repository::OpenMode::Existing, error);
  EXPECT_NE(opened.repository, nullptr) << error;
  if (!opened.repository) return opened;
  opened.product = opened.repository->Load(root, opened.hold, error);
  EXPECT_NE(opened.product, nullptr) << error;
  return opened;
}

/// `author`'s session on what `point` names: "Bracket", "Bracket@trial", "Bracket@v1", "Bracket@3".
inline OpenedProduct OpenPoint(const std::string& url, const std::string& point, const std::string& author) {
  OpenedProduct opened;
  opened.author = AuthorFor(url, author);
  std::string error;
  std::optional<qor::ProductAddress> address = qor::ParseProductUrl(UrlOf(url, author) + "#" + point, ".", error);
  EXPECT_TRUE(address) << error;
  if (!address) return opened;
  opened.repository = qor::Repository::Open(address->repository, qor::Repository::OpenMode::Existing, error);
  EXPECT_NE(opened.repository, nullptr) << error;
  if (!opened.repository) return opened;
  opened.product = opened.repository->Load(*address, opened.hold, error);
  EXPECT_NE(opened.product, nullptr) << error;
  return opened;
}

/// The address of what `point` names in the repository at `url`.
inline qor::ProductAddress AddressOf(const std::string& url, const std::string& point) {
  std::string error;
  std::optional<qor::ProductAddress> address = qor::ParseProductUrl(url + "#" + point, ".", error);
  EXPECT_TRUE(address) << error;
  return address.value_or(qor::ProductAddress{});
}

/// Imports the model `text` into the repository at `url` (made when missing).
inline void ImportModel(const std::string& url, const std::string& text, const std::string& author = "importer") {
  std::string error;
  std::unique_ptr<qor::Product> product = qor::Product::LoadFromText(text, "fixture.zmodel.json", error);
  ASSERT_NE(product, nullptr) << error;
  std::optional<qor::RepositoryAddress> address = qor::ParseRepositoryUrl(UrlOf(url, author), ".", error);
  ASSERT_TRUE(address) << error;
  std::shared_ptr<qor::Repository> repository =
      qor::Repository::Open(*address, qor::Repository::OpenMode::Create, error);
  ASSERT_NE(repository, nullptr) << error;
  ASSERT_TRUE(repository->Import(*product, AuthorFor(url, author), error)) << error;
}

/// The model file text of the product as the repository holds it now.
inline std::string StoredText(const std::string& url, const std::string& root) {
  OpenedProduct opened = OpenProduct(url, root, "reader");
  return opened.product ? opened.product->ToText() : std::string();
}

inline HRESULT Publish(qor::Product& product, const std::string& name, const std::string& path) {
  QORIType_var portType;
  QORCkeTypeProtectedServices::RetrieveKnowledgeType(QORPLMParameterPrivateServices::_usParameterPort.ConvertToChar(),
                                                     portType);
  PLMIPublication_var publication;
  return PLMIPublications_var(product.GetRoot())
      ->CreatePublication(0, portType, name.c_str(), QORILinkableObject_var(product.Find(path)), publication, nullptr);
}

inline void Reorder(qor::Product& product, const std::string& owner, const std::vector<std::string>& ids) {
  std::vector<QORBaseUnknown*> order;
  for (const std::string& id : ids)
    order.push_back(product.Find(owner + "/" + id));
  ASSERT_EQ(product.SetChildParameterOrder(product.Find(owner), order), S_OK);
}

/// A small product with what a repository must keep: settings with formats and decimals, an
/// aggregation, a sub-object, a navigation instance and publications.
inline const std::string kBracket = R"({
  "format": "zundrel-model", "version": 1,
  "settings": {"displayBO": true, "decimals": {"Length": 2},
               "formats": {"PartNumber": {"default": "PN-000", "pattern": "PN-[0-9]{3}"}}},
  "root": {"id": "Bracket", "title": "Bracket", "parameters": [
      {"id": "Length", "type": "LengthParameter", "title": "Length", "value": 0.12, "displayUnit": "mm",
       "min": {"value": 0.05, "mode": 1}, "max": {"value": 0.3, "mode": 2}},
      {"id": "Width", "type": "LengthParameter", "title": "Width", "value": 0.04,
       "tolerances": {"min": -0.1, "max": 0.1, "percent": false}},
      {"id": "Holes", "type": "IntegerParameter", "title": "Holes", "value": 4, "formula": "4",
       "authorized": [2, 4, 6]},
      {"id": "Material", "type": "StringParameter", "title": "Material", "value": "Steel"},
      {"id": "Part", "type": "PartNumberFormattedStringParameter", "value": "PN-042"},
      {"id": "Pattern", "class": "PCCMemParameterAggregation", "type": "StringParameter", "title": "Pattern",
       "parameters": [{"id": "PitchX", "type": "LengthParameter", "value": 0.08},
                      {"id": "PitchY", "type": "LengthParameter", "value": 0.03}]},
      {"id": "ArmWidth", "navigationOf": "Bracket/Arm.1/Width"}],
    "children": [{"id": "Arm.1", "title": "Arm", "parameters": [
        {"id": "Width", "type": "LengthParameter", "title": "Arm width", "value": 0.025}], "children": []}],
    "publications": [{"name": "PlateLength", "target": "Bracket/Length"}]}
})";

/// A fresh session of the platform for each test, as the other tests of the platform have.
class RepositoryFixture : public ::testing::Test {
protected:
  void SetUp() override { qor::SetCurrentSessionSettings(&_settings); }
  void TearDown() override {
    qor::Product::SetCurrent(nullptr);
    qor::SetCurrentSessionSettings(nullptr);
  }

private:
  qor::SessionSettings _settings;
};

} // namespace zundrel::testing
