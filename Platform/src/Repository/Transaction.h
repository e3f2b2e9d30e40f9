// One transaction of a store: its statements run in order, and the first failure rolls it back and
// is kept, so that a commit, an import or a revert reads as the list of its statements.
#pragma once

#include "Repository/Store.h"

#include <string>
#include <string_view>
#include <utility>

namespace qor::repository {

/// Runs the statements of one transaction; the first failure rolls it back and is kept.
class Transaction {
public:
  explicit Transaction(Repository::Store& store) : _store(store) {}
  ~Transaction() {
    if (_open) _store.Rollback();
  }
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool BeginWrite() { return _open = _store.BeginWrite(_error); }
  bool BeginRead() { return _open = _store.BeginRead(_error); }
  bool Run(std::string_view sql, std::initializer_list<SqlValue> values, const RowHandler& row = nullptr) {
    if (!_error.empty()) return false;
    return _store.Run(sql, values, row, _error);
  }
  /// See Store::Send: a statement whose failure, and rows, may come with the next Run or the commit.
  bool Send(std::string_view sql, std::initializer_list<SqlValue> values, const RowHandler& row = nullptr) {
    if (!_error.empty()) return false;
    return _store.Send(sql, values, row, _error);
  }
  bool CopyRows(std::string_view target, const std::function<bool(std::vector<SqlValue>& values)>& next) {
    if (!_error.empty()) return false;
    return _store.CopyRows(target, next, _error);
  }
  bool Commit() {
    if (!_error.empty()) return false;
    _open = false;
    if (!_store.Commit(_error)) {
      _store.Rollback();
      return false;
    }
    _store.Finished();
    return true;
  }
  void Fail(std::string why) { _error = std::move(why); }
  const std::string& Error() const { return _error; }
  /// Whether every statement so far ran.
  bool Ok() const { return _error.empty(); }
  Repository::Store& Store() { return _store; }

private:
  Repository::Store& _store;
  bool _open = false;
  std::string _error;
};

} // namespace qor::repository
