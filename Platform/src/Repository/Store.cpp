// The statements common to both stores: transactions, and the hook that counts each statement.
#include "Repository/Store.h"

namespace qor {

Repository::Store::~Store() = default;

bool Repository::Store::Run(std::string_view sql, std::initializer_list<SqlValue> values, const RowHandler& row,
                            std::string& error) {
  if (_hook) _hook(++_step);
  return Execute(sql, values, row, error);
}

bool Repository::Store::BeginWrite(std::string& error) {
  return Run(Kind() == StoreKind::Sqlite ? "BEGIN IMMEDIATE" : "BEGIN ISOLATION LEVEL READ COMMITTED", {}, error);
}

bool Repository::Store::BeginRead(std::string& error) {
  return Run(Kind() == StoreKind::Sqlite ? "BEGIN" : "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY", {}, error);
}

bool Repository::Store::Commit(std::string& error) {
  return Run("COMMIT", {}, error);
}

void Repository::Store::Rollback() {
  std::string ignored;
  // Not counted as a step: it runs only on the way out of a failed transaction.
  Execute("ROLLBACK", {}, nullptr, ignored);
}

bool Repository::Store::Listen(std::string& error) {
  error = "this store does not announce commits";
  return false;
}

} // namespace qor
