// The PostgreSQL store: one libpq connection, values bound as text parameters, commits announced
// to the other sessions with NOTIFY.
#include "Repository/Store.h"

#include "Platform/Settings.h"

#include <libpq-fe.h>

#include <algorithm>
#include <charconv>
#include <map>
#include <memory>
#include <utility>

namespace qor {

namespace {

struct ConnectionCloser {
  void operator()(PGconn* connection) const { PQfinish(connection); }
};
struct ResultClearer {
  void operator()(PGresult* result) const { PQclear(result); }
};
struct NotifyFreer {
  void operator()(PGnotify* notify) const { PQfreemem(notify); }
};
using Connection = std::unique_ptr<PGconn, ConnectionCloser>;
using Result = std::unique_ptr<PGresult, ResultClearer>;
using Notify = std::unique_ptr<PGnotify, NotifyFreer>;

/// The channel on which commits are announced (see NotifyStatement).
constexpr const char* kChannel = "zundrel_revisions";

/// The state of PostgreSQL's error that means a wait for another session's lock ran out.
constexpr std::string_view kLockNotAvailable = "55P03";
/// The state of a refusal of rights: a grant missing, a row-level security policy, history's trigger.
constexpr std::string_view kInsufficientPrivilege = "42501";

/// libpq's message without its final new line.
std::string MessageOf(PGconn* connection) {
  std::string message = PQerrorMessage(connection);
  while (!message.empty() && (message.back() == '\n' || message.back() == ' '))
    message.pop_back();
  return MaskPassword(message);
}

/// Appends `text` as a field of COPY's text format: a backslash, a tab and the ends of lines are
/// the format's own bytes, so they go escaped.
void AppendCopyField(std::string& line, std::string_view text) {
  std::size_t plain = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const char c = text[at];
    const char* escaped = c == '\\' ? "\\\\" : c == '\t' ? "\\t" : c == '\n' ? "\\n" : c == '\r' ? "\\r" : nullptr;
    if (!escaped) continue;
    line.append(text.substr(plain, at - plain));
    line += escaped;
    plain = at + 1;
  }
  line.append(text.substr(plain));
}

void AppendCopyRow(std::string& lines, const std::vector<SqlValue>& values) {
  bool first = true;
  for (const SqlValue& value : values) {
    if (!first) lines += '\t';
    first = false;
    if (const auto* number = std::get_if<std::int64_t>(&value)) {
      lines += std::to_string(*number);
    } else if (const auto* text = std::get_if<std::string>(&value)) {
      AppendCopyField(lines, *text);
    } else {
      lines += "\\N";
    }
  }
  lines += '\n';
}

/// The statements held back at most before their answers are read (see Queue).
constexpr std::size_t kMostHeldBack = 256;
/// The statements prepared at most on one connection: beyond them, statements are parsed each time.
constexpr std::size_t kMostPrepared = 512;

/// The rows a COPY sends to the server at a time.
constexpr std::size_t kCopyBytes = std::size_t{1} << 20;

class PostgresRow final : public SqlRow {
public:
  PostgresRow(PGresult* result, int row) : _result(result), _row(row) {}
  bool IsNull(int column) const override { return PQgetisnull(_result, _row, column) != 0; }
  std::string_view Text(int column) const override {
    return {PQgetvalue(_result, _row, column), static_cast<std::size_t>(PQgetlength(_result, _row, column))};
  }
  std::int64_t Integer(int column) const override {
    const std::string_view text = Text(column);
    std::int64_t number = 0;
    std::from_chars(text.data(), text.data() + text.size(), number);
    return number;
  }

private:
  PGresult* _result;
  int _row;
};

class PostgresStore final : public Repository::Store {
public:
  explicit PostgresStore(Connection connection) : _connection(std::move(connection)) {}
  StoreKind Kind() const override { return StoreKind::Postgresql; }
  bool CopiesRows() const override { return true; }

  bool Listen(std::string& error) override { return Execute("LISTEN zundrel_revisions", {}, nullptr, error); }

  Contents Identify(std::int64_t& version, std::string& error) override {
    // A database of a team's server may hold other things; one that has tables of the names the
    // repository uses, without its own, is another program's.
    bool repository = false;
    bool others = false;
    if (!Execute(
            "SELECT c.relname FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
            "WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v') AND c.relname IN "
            "('repository', 'products', 'lines', 'revisions', 'nodes', 'publications', 'changes', 'writes', "
            "'versions', 'version_states')",
            {}, [&](const SqlRow& row) { (row.Text(0) == "repository" ? repository : others) = true; }, error))
      return Contents::Foreign;
    if (!repository) return others ? Contents::Foreign : Contents::Nothing;
    version = 0;
    if (!Execute(
            "SELECT version FROM repository", {}, [&](const SqlRow& row) { version = row.Integer(0); }, error))
      return Contents::Foreign;
    return Contents::Repository;
  }
  int NotificationSocket() const override { return PQsocket(_connection.get()); }
  std::vector<std::string> TakeNotifications() override {
    std::vector<std::string> payloads;
    PQconsumeInput(_connection.get());
    while (Notify notify = Notify(PQnotifies(_connection.get()))) {
      if (std::string_view(notify->relname) == kChannel) payloads.emplace_back(notify->extra);
    }
    return payloads;
  }

protected:
  bool ExecuteScript(std::string_view script, std::string& error) override {
    if (!_sent.empty() && !Drain(error)) return false;
    // A script changes the schema: the statements prepared on the old one are prepared again.
    const std::string text = std::string(script) + "\n;DEALLOCATE ALL";
    Result result(PQexec(_connection.get(), text.c_str()));
    if (!Succeeded(result.get(), error)) return false;
    _names.clear();
    return true;
  }

  bool CopyIn(std::string_view target, const std::function<bool(std::vector<SqlValue>& values)>& next,
              std::string& error) override {
    if (!_sent.empty() && !Drain(error)) return false;
    PGconn* connection = _connection.get();
    const std::string sql = "COPY " + std::string(target) + " FROM STDIN";
    Result started(PQexec(connection, sql.c_str()));
    if (!started || PQresultStatus(started.get()) != PGRES_COPY_IN) {
      if (Succeeded(started.get(), error)) error = "the server took no rows to copy";
      return false;
    }
    std::string lines;
    lines.reserve(kCopyBytes + (kCopyBytes >> 2));
    std::vector<SqlValue> values;
    bool sent = true;
    while (sent && next(values)) {
      AppendCopyRow(lines, values);
      values.clear();
      if (lines.size() >= kCopyBytes) {
        sent = PQputCopyData(connection, lines.data(), static_cast<int>(lines.size())) == 1;
        lines.clear();
      }
    }
    if (sent && !lines.empty()) sent = PQputCopyData(connection, lines.data(), static_cast<int>(lines.size())) == 1;
    if (!sent) error = MessageOf(connection);
    // Ended with a reason, the copy fails and the transaction with it.
    if (PQputCopyEnd(connection, sent ? nullptr : "the rows could not be sent") != 1 && sent) {
      error = MessageOf(connection);
      sent = false;
    }
    bool copied = sent;
    std::string why;
    while (Result result = Result(PQgetResult(connection))) {
      if (!Succeeded(result.get(), why) && copied) {
        copied = false;
        error = why;
      }
    }
    return copied;
  }

  bool Execute(std::string_view sql, std::initializer_list<SqlValue> values, const RowHandler& row,
               std::string& error) override {
    if (sql == "ROLLBACK") {
      // After a failure the pipeline skips what follows it, and this must run whatever came before.
      std::string ignored;
      if (!_sent.empty()) Drain(ignored);
    } else {
      // What Send held back goes with this statement, which answers for the first of them to fail.
      if (!SendStatement(sql, values, row, error)) return Abandon();
      return Drain(error);
    }
    Result result(PQexec(_connection.get(), std::string(sql).c_str()));
    return Succeeded(result.get(), error);
  }

  bool Queue(std::string_view sql, std::initializer_list<SqlValue> values, const RowHandler& row,
             std::string& error) override {
    if (!SendStatement(sql, values, row, error)) return Abandon();
    // A long run of writes is answered on the way, so that neither side's buffers grow without end.
    if (_sent.size() >= kMostHeldBack) return Drain(error);
    return true;
  }

private:
  /// True when `result` is a success; else `error` is the server's message, which names the
  /// SQLSTATE of a refusal of rights (a row-level policy, a missing grant, history's trigger).
  bool Succeeded(PGresult* result, std::string& error) {
    const ExecStatusType status = result ? PQresultStatus(result) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return true;
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    if (state && state == kLockNotAvailable) {
      error = LockWaitMessage();
      return false;
    }
    const char* why = result ? PQresultErrorMessage(result) : nullptr;
    error = why && *why ? std::string(why) : MessageOf(_connection.get());
    while (!error.empty() && error.back() == '\n')
      error.pop_back();
    if (state && std::string_view(state) == kInsufficientPrivilege) error += " (SQLSTATE 42501)";
    return false;
  }

  /// Sends one statement in the pipeline, prepared under a name of this connection the first time
  /// it is sent, so that the server parses and plans it once; the preparation travels with it.
  bool SendStatement(std::string_view sql, std::initializer_list<SqlValue> values, const RowHandler& row,
                     std::string& error) {
    PGconn* connection = _connection.get();
    if (PQpipelineStatus(connection) == PQ_PIPELINE_OFF && PQenterPipelineMode(connection) != 1) {
      error = MessageOf(connection);
      return false;
    }
    std::vector<std::string> texts;
    texts.reserve(values.size());
    std::vector<const char*> pointers;
    pointers.reserve(values.size());
    for (const SqlValue& value : values) {
      if (const auto* number = std::get_if<std::int64_t>(&value)) {
        texts.push_back(std::to_string(*number));
      } else if (const auto* text = std::get_if<std::string>(&value)) {
        texts.push_back(*text);
      } else {
        texts.emplace_back();
      }
    }
    std::size_t index = 0;
    for (const SqlValue& value : values) {
      pointers.push_back(std::holds_alternative<std::nullptr_t>(value) ? nullptr : texts[index].c_str());
      ++index;
    }
    const int count = static_cast<int>(pointers.size());
    auto named = _names.find(sql);
    if (named == _names.end() && _names.size() < kMostPrepared) {
      std::string name = "zundrel_" + std::to_string(++_prepared);
      if (PQsendPrepare(connection, name.c_str(), std::string(sql).c_str(), count, nullptr) != 1) {
        error = MessageOf(connection);
        return false;
      }
      named = _names.emplace(std::string(sql), std::move(name)).first;
      _sent.push_back({named->second, nullptr});
    }
    const int sent = named == _names.end() ? PQsendQueryParams(connection, std::string(sql).c_str(), count, nullptr,
                                                               pointers.data(), nullptr, nullptr, 0)
                                           : PQsendQueryPrepared(connection, named->second.c_str(), count,
                                                                 pointers.data(), nullptr, nullptr, 0);
    if (sent != 1) {
      error = MessageOf(connection);
      return false;
    }
    _sent.push_back({"", row});
    return true;
  }

  /// Ends the pipeline and reads the answers to what it sent, handing each statement's rows to its
  /// handler in turn: false with the first failure's reason, the statements after it not run.
  bool Drain(std::string& error) {
    PGconn* connection = _connection.get();
    bool ok = true;
    std::vector<std::pair<RowHandler, Result>> answered;
    if (PQpipelineSync(connection) != 1) {
      error = MessageOf(connection);
      ok = false;
    }
    for (std::size_t at = 0; at < _sent.size(); ++at) {
      Result result(PQgetResult(connection));
      if (!result) {
        // The connection is gone: nothing more will come.
        if (ok) error = MessageOf(connection);
        ok = false;
        break;
      }
      while (Result(PQgetResult(connection))) {
      }
      std::string why;
      const bool succeeded = Succeeded(result.get(), why);
      // A preparation that failed leaves no statement of that name.
      const Sent& sent = _sent[at];
      if (!succeeded && !sent.prepares.empty())
        std::erase_if(_names, [&](const auto& entry) { return entry.second == sent.prepares; });
      if (!succeeded && ok) {
        ok = false;
        error = why;
      }
      if (ok && sent.row) answered.emplace_back(sent.row, std::move(result));
    }
    _sent.clear();
    if (ok || PQstatus(connection) == CONNECTION_OK) {
      Result sync(PQgetResult(connection));
      if (ok && (!sync || PQresultStatus(sync.get()) != PGRES_PIPELINE_SYNC)) {
        error = MessageOf(connection);
        ok = false;
      }
    }
    PQexitPipelineMode(connection);
    // Handed over once the pipeline is done, so that a handler may run statements of its own.
    for (const auto& [handler, result] : answered) {
      const int rows = PQntuples(result.get());
      for (int row = 0; row < rows; ++row)
        handler(PostgresRow(result.get(), row));
    }
    return ok;
  }

  /// A statement that could not be sent: what was sent before it is answered and forgotten.
  bool Abandon() {
    std::string ignored;
    if (!_sent.empty() || PQpipelineStatus(_connection.get()) != PQ_PIPELINE_OFF) Drain(ignored);
    return false;
  }

  /// A statement sent and not answered yet: a preparation of the name it gives, or a statement
  /// with the handler of its rows.
  struct Sent {
    std::string prepares;
    RowHandler row;
  };
  std::vector<Sent> _sent;
  /// The statements prepared on this connection, by their text.
  std::map<std::string, std::string, std::less<>> _names;
  /// The statements named so far: a name is never given twice.
  std::uint64_t _prepared = 0;
  Connection _connection;
};

} // namespace

std::unique_ptr<Repository::Store> OpenPostgresStore(const RepositoryAddress& address, std::string& error) {
  Connection connection(PQconnectdb(address.url.c_str()));
  if (!connection) {
    error = "out of memory";
    return nullptr;
  }
  if (PQstatus(connection.get()) != CONNECTION_OK) {
    error = MessageOf(connection.get());
    return nullptr;
  }
  auto store = std::make_unique<PostgresStore>(std::move(connection));
  // Notices (a table that exists already) are for a person at a console, not for our messages.
  if (!store->Run("SET client_min_messages TO warning", {}, error)) return nullptr;
  // A lock held by another session is waited for as long as SQLite waits, then given up with the
  // same message; a statement that works is not limited.
  if (!store->Run("SELECT set_config('lock_timeout', $1, false)",
                  {std::to_string(std::max<long long>(Settings().lockTimeout.count(), 1)) + "ms"}, error))
    return nullptr;
  return store;
}

} // namespace qor
