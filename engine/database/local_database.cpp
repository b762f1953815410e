#include "database/local_database.h"

#include <exception>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include "database/encrypted_vfs.h"
#include "runtime/try.h"

namespace korvi::database {
namespace {

constexpr int kSchemaVersion = 0;

constexpr char const* kSchema =
    "\n"
    "\t\t\tPRAGMA user_version = {};\n"
    "\t\t\tCREATE TABLE IF NOT EXISTS auth (\n"
    "\t\t\t\ttoken \t\t\t\t\tTEXT NOT NULL,\n"
    "\t\t\t\texpiration_time \t\tBIG INT NOT NULL,\n"
    "\t\t\t\tsafety_interval \t\tBIG INT NOT NULL,\n"
    "\t\t\t\tretry_interval \t\t\tBIG INT NOT NULL\n"
    "\t\t\t);\n"
    "\t\t\tCREATE TABLE IF NOT EXISTS results (\n"
    "\t\t\t\tid \t\t\t\t\t\tINTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "\t\t\t\tdata STRING \t\t\tNOT NULL\n"
    "\t\t\t);\n"
    "\t\t";

constexpr char const* kUpdateAuthentication =
    "UPDATE auth SET token=$tk, expiration_time=$et, safety_interval=$si, retry_interval=$ri";
constexpr char const* kInsertAuthentication =
    "INSERT INTO auth (token, expiration_time, safety_interval, retry_interval) VALUES ($tk, $et, $si, $ri)";

void bindAuthentication(SQLite::Statement& statement, AuthenticationData const& data) {
    statement.bind("$tk", data.token);
    statement.bind("$et", data.expiration_time);
    statement.bind("$si", data.safety_interval);
    statement.bind("$ri", data.retry_interval);
}

// SQLite reports damaged pages and a file that holds no database with these codes;
// the mask drops an extended code's detail.
bool isCorruption(int sqliteCode) {
    int const primary = sqliteCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

bool isBusy(int sqliteCode) {
    int const primary = sqliteCode & 0xff;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

Error sqliteError(int sqliteCode, ErrorKind otherwise, std::string message) {
    if (isCorruption(sqliteCode))
        return Error{ErrorKind::CorruptData, std::move(message)};
    if (isBusy(sqliteCode))
        return Error{ErrorKind::Busy, std::move(message)};
    return Error{otherwise, std::move(message)};
}

// Runs one operation and turns whatever it throws (SQLite's wrapper throws on every
// failed prepare, bind or step) into an Error of the given kind. SQLite's texts name
// tables, columns and constraints, never stored values, so they pass on as they are.
template <typename Operation>
auto withoutExceptions(ErrorKind kind, Operation operation) -> decltype(operation()) {
    try {
        return operation();
    } catch (SQLite::Exception const& error) {
        return std::unexpected(sqliteError(error.getErrorCode(), kind, error.what()));
    } catch (std::exception const& error) {
        return std::unexpected(Error{kind, error.what()});
    }
}

}  // namespace

LocalDatabase::LocalDatabase(std::unique_ptr<SQLite::Database> connection) : m_connection(std::move(connection)) {}
LocalDatabase::LocalDatabase(LocalDatabase&&) noexcept = default;
LocalDatabase& LocalDatabase::operator=(LocalDatabase&&) noexcept = default;
LocalDatabase::~LocalDatabase() = default;

Result<LocalDatabase> LocalDatabase::open(std::string const& path) {
    auto connection =
        KORVI_TRY(withoutExceptions(ErrorKind::OpenFailed, [&]() -> Result<std::unique_ptr<SQLite::Database>> {
            registerEncryptedVfs();
            return std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 0,
                                                      kEncryptedVfsName);
        }));
    LocalDatabase database(std::move(connection));
    KORVI_TRY(database.initializeSchema());
    return database;
}

Result<void> LocalDatabase::initializeSchema() {
    return withoutExceptions(ErrorKind::SchemaFailed, [&]() -> Result<void> {
        auto const failure = [&](int code) {
            return sqliteError(code, ErrorKind::SchemaFailed,
                               fmt::format("database initialization failed: {}", m_connection->getErrorMsg()));
        };
        // One transaction for the whole text: each statement would otherwise commit,
        // and wait for the disk, on its own, and the engine's start waits for all of them.
        if (int const code = m_connection->tryExec("BEGIN"); code != SQLITE_OK)
            return std::unexpected(failure(code));
        int code = m_connection->tryExec(fmt::format(kSchema, kSchemaVersion));
        if (code == SQLITE_OK)
            code = m_connection->tryExec("COMMIT");
        if (code == SQLITE_OK)
            return {};
        Error error = failure(code);
        // A statement that failed may have ended the transaction already.
        if (sqlite3_get_autocommit(m_connection->getHandle()) == 0)
            m_connection->tryExec("ROLLBACK");
        return std::unexpected(std::move(error));
    });
}

Result<AuthenticationData> LocalDatabase::loadAuthentication() {
    return withoutExceptions(ErrorKind::StatementFailed, [&]() -> Result<AuthenticationData> {
        SQLite::Statement query(*m_connection, "SELECT * FROM auth LIMIT 1");
        if (!query.executeStep())
            return std::unexpected(Error{ErrorKind::NoRow, "no authentication data found"});
        AuthenticationData data;
        data.token = query.getColumn("token").getString();
        data.expiration_time = query.getColumn("expiration_time").getInt64();
        data.safety_interval = query.getColumn("safety_interval").getInt64();
        data.retry_interval = query.getColumn("retry_interval").getInt64();
        return data;
    });
}

Result<void> LocalDatabase::saveAuthentication(AuthenticationData const& data) {
    return withoutExceptions(ErrorKind::StatementFailed, [&]() -> Result<void> {
        SQLite::Statement update(*m_connection, kUpdateAuthentication);
        bindAuthentication(update, data);
        if (update.exec() > 0)
            return {};
        SQLite::Statement insert(*m_connection, kInsertAuthentication);
        bindAuthentication(insert, data);
        // No row without a failure (a trigger may skip it): SQLite's message would be a
        // stale one from an earlier statement.
        if (insert.exec() != 1)
            return std::unexpected(Error{ErrorKind::StatementFailed, "no authentication row was inserted"});
        return {};
    });
}

Result<std::int32_t> LocalDatabase::countResults() {
    return withoutExceptions(ErrorKind::StatementFailed, [&]() -> Result<std::int32_t> {
        SQLite::Statement query(*m_connection, "SELECT count(id) FROM results");
        if (!query.executeStep())
            return std::unexpected(Error{ErrorKind::StatementFailed, query.getErrorMsg()});
        return query.getColumn("count(id)").getInt();
    });
}

Result<std::pair<std::int32_t, std::string>> LocalDatabase::firstResult() {
    return withoutExceptions(ErrorKind::StatementFailed, [&]() -> Result<std::pair<std::int32_t, std::string>> {
        SQLite::Statement query(*m_connection, "SELECT * FROM results LIMIT 1");
        if (!query.executeStep())
            return std::unexpected(Error{ErrorKind::NoRow, "no more result in the queue"});
        return std::pair{query.getColumn("id").getInt(), query.getColumn("data").getString()};
    });
}

Result<void> LocalDatabase::removeResult(std::int64_t id) {
    return withoutExceptions(ErrorKind::StatementFailed, [&]() -> Result<void> {
        SQLite::Statement remove(*m_connection, "DELETE FROM results WHERE id=$id");
        remove.bind("$id", id);
        if (remove.exec() != 1)
            return std::unexpected(Error{ErrorKind::NotFound, fmt::format("no queued result with id {}", id)});
        return {};
    });
}

Result<void> LocalDatabase::insertResult(std::string const& text) {
    return withoutExceptions(ErrorKind::StatementFailed, [&]() -> Result<void> {
        SQLite::Statement insert(*m_connection, "INSERT INTO results (data) VALUES ($data)");
        insert.bind("$data", text);
        if (insert.exec() != 1)
            return std::unexpected(Error{ErrorKind::StatementFailed, "no result row was inserted"});
        return {};
    });
}

}  // namespace korvi::database
