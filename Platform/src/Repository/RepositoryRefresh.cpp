// Refreshes: the revisions others committed since a session read its product, brought in.
#include "Platform/Repository.h"

#include "ModelFile/ModelFileReader.h"
#include "Platform/ProductChanges.h"
#include "Platform/ProductModel.h"
#include "Product/ChangeNotes.h"
#include "Product/ModelParameter.h"
#include "Product/ProductData.h"
#include "Repository/Rows.h"

#include <algorithm>

namespace qor {

using namespace repository;

namespace {

using Versions = std::unordered_map<std::string, std::int64_t>;

// A stored parameter entry that the session does not have yet. Its version replaces the session's
// once the entry has been applied.
struct NewerEntry {
  std::string path;
  std::string entry;
  std::int64_t version;
};

// The ids are empty when the query adds the order and are filled in afterwards.
struct NewerOrder {
  std::string owner;
  std::int64_t version;
  std::vector<std::string> ids;
};

/// What the store holds that is newer than what a session read.
struct News {
  // Stays 0 when the line has no row.
  std::int64_t head = 0;
  std::int64_t publicationsVersion = 0;
  std::vector<NewerEntry> parameters;
  std::vector<NewerOrder> orders;
  /// Empty when the publications are as the session read them.
  std::string publications;
};

/// Reads, in the open transaction, the rows changed since revision `since` that are newer than
/// the versions the session holds.
News ReadNews(Transaction& transaction, const LineKey& key, std::int64_t since, const Versions& parameters,
              const Versions& orders, std::int64_t publicationsVersion) {
  News news;
  transaction.Run("SELECT head, publications_version FROM lines WHERE root = $1 AND name = $2", {key.root, key.line},
                  [&](const SqlRow& row) {
                    news.head = row.Integer(0);
                    news.publicationsVersion = row.Integer(1);
                  });
  // The query narrows the rows to those written after since, and the callback drops those the
  // session already has. With since at 5, a row at version 7 is read, but passed over if the
  // session holds version 7 of that path. A path the session does not know counts as newer.
  transaction.Run("SELECT path, entry, version FROM nodes WHERE root = $1 AND line = $2 AND kind = $3 AND version > $4",
                  {key.root, key.line, std::string(kParameter), since}, [&](const SqlRow& row) {
                    NewerEntry newer{std::string(row.Text(0)), std::string(row.Text(1)), row.Integer(2)};
                    auto known = parameters.find(newer.path);
                    if (known == parameters.end() || known->second < newer.version)
                      news.parameters.push_back(std::move(newer));
                  });
  transaction.Run("SELECT path, order_version FROM nodes WHERE root = $1 AND line = $2 AND order_version > $3",
                  {key.root, key.line, since}, [&](const SqlRow& row) {
                    std::string path(row.Text(0));
                    auto known = orders.find(path);
                    if (known == orders.end() || known->second < row.Integer(1))
                      news.orders.push_back({std::move(path), row.Integer(1), {}});
                  });
  // Each order is read by its own call on the same transaction, after the query above has finished
  // and not from inside its callback.
  for (NewerOrder& order : news.orders)
    order.ids = StoredOrder(transaction, key, order.owner);
  // The publications have one version for the whole line, so they are fetched whole or not at all.
  if (news.publicationsVersion > publicationsVersion) news.publications = CurrentPublications(transaction, key);
  return news;
}

} // namespace

// Works in two stages: first everything that can be refused is read and parsed, then the product
// is changed inside one recording. The held versions move along with what is applied, so that the
// next refresh compares against the product as it now stands.
ProductChange RepositoryProduct::Refresh(Product& product, std::string& error) {
  // A version or a revision never changes.
  if (_point.ReadOnly()) return {};
  Transaction transaction(*_repository->_store);
  transaction.BeginRead();
  const News news = ReadNews(transaction, {_address.root, _point.line}, _revision, _parameterVersions, _orderVersions,
                             _publicationsVersion);
  if (!transaction.Commit()) {
    error = "cannot refresh " + Shown() + ": " + transaction.Error();
    return {};
  }
  // Every entry is read before anything changes: a refused one leaves the product as it was.
  std::vector<ParameterState> states;
  for (const NewerEntry& newer : news.parameters) {
    // The states line up by index with the newer parameters. A refused entry returns at once
    // instead of being skipped, which keeps the two lists in step.
    std::optional<ParameterState> state =
        ReadParameterEntry(newer.entry, product.Data(), "the entry of " + newer.path + " in " + Shown(), error);
    if (!state) return {};
    states.push_back(std::move(*state));
  }

  // Opened after the last early return, so each recording that is started also reaches Finish.
  ChangeRecording recording(product);
  ProductData& data = product.Data();
  for (std::size_t i = 0; i < news.parameters.size(); ++i) {
    auto* parameter = dynamic_cast<ModelParameter*>(data.Find(news.parameters[i].path));
    // The path may name nothing in this product, or a node that is not a ModelParameter. Such a
    // row is passed over and its version is not taken over.
    if (!parameter) continue;
    // The note comes before the change, here and in the two blocks below, while the node still has
    // its former state.
    NoteParameterChange(*parameter);
    parameter->RestoreState(states[i]);
    _parameterVersions[news.parameters[i].path] = news.parameters[i].version;
  }
  for (const NewerOrder& newer : news.orders) {
    ProductNode* owner = data.Find(newer.owner);
    if (!owner) continue;
    std::vector<ProductNode*> order;
    for (const std::string& id : newer.ids)
      order.push_back(owner->FindChild(id));
    NoteOrderChange(*owner);
    // The version is taken over only when the owner accepts the order, so the held version does
    // not claim an order the product lacks.
    if (owner->ReorderChildParameters(order)) _orderVersions[newer.owner] = newer.version;
  }
  // The list replaces the old publications as a whole, in stored order. A publication whose target
  // is not found as a ModelParameter is left out, which includes one with an empty target path
  // that finds none.
  if (!news.publications.empty()) {
    std::vector<std::pair<std::string, ModelParameter*>> list;
    for (const json& publication : json::parse(news.publications)) {
      auto* target = dynamic_cast<ModelParameter*>(data.Find(publication.value("target", std::string())));
      if (target) list.emplace_back(publication.value("name", std::string()), target);
    }
    NotePublicationChange(*data.root);
    data.root->RestorePublications(list);
    _publicationsVersion = news.publicationsVersion;
  }
  // The revision never goes back: with 9 held and a head of 8 read, it stays 9. It is the lower
  // bound for the next refresh.
  _revision = std::max(_revision, news.head);
  return recording.Finish();
}

} // namespace qor
