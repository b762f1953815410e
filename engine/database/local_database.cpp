#include "database/local_database.h"

#include <exception>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <fmt/format.h>
#include <sqlite3.h>

#include "database/encrypted_vfs.h"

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

}  // namespace

LocalDatabase::LocalDatabase(std::unique_ptr<SQLite::Database> connection) : m_connection(std::move(connection)) {}
LocalDatabase::LocalDatabase(LocalDatabase&&) noexcept = default;
LocalDatabase& LocalDatabase::operator=(LocalDatabase&&) noexcept = default;
LocalDatabase::~LocalDatabase() = default;

std::expected<LocalDatabase, Error> LocalDatabase::open(std::string const& path) {
    registerEncryptedVfs();
    std::unique_ptr<SQLite::Database> connection;
    try {
        connection = std::make_unique<SQLite::Database>(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 0,
                                                        kEncryptedVfsName);
    } catch (std::exception const& error) {
        return std::unexpected(Error{0, error.what()});
    }
    LocalDatabase database(std::move(connection));
    if (auto schema = database.initializeSchema(); !schema)
        return std::unexpected(std::move(schema.error()));
    return database;
}

std::expected<void, Error> LocalDatabase::initializeSchema() {
    if (m_connection->tryExec(fmt::format(kSchema, kSchemaVersion)) != SQLITE_OK)
        return std::unexpected(
            Error{0, fmt::format("database initialization failed: {}", m_connection->getErrorMsg())});
    return {};
}

std::expected<AuthenticationData, Error> LocalDatabase::loadAuthentication() {
    SQLite::Statement query(*m_connection, "SELECT * FROM auth LIMIT 1");
    if (!query.executeStep())
        return std::unexpected(Error{2, "no authentication data found"});
    AuthenticationData data;
    data.token = query.getColumn("token").getString();
    data.expiration_time = query.getColumn("expiration_time").getInt64();
    data.safety_interval = query.getColumn("safety_interval").getInt64();
    data.retry_interval = query.getColumn("retry_interval").getInt64();
    return data;
}

std::expected<void, Error> LocalDatabase::saveAuthentication(AuthenticationData const& data) {
    SQLite::Statement update(*m_connection, kUpdateAuthentication);
    bindAuthentication(update, data);
    if (update.exec() > 0)
        return {};
    SQLite::Statement insert(*m_connection, kInsertAuthentication);
    bindAuthentication(insert, data);
    if (insert.exec() != 1)
        return std::unexpected(Error{0, m_connection->getErrorMsg()});
    return {};
}

std::expected<std::int32_t, Error> LocalDatabase::countResults() {
    SQLite::Statement query(*m_connection, "SELECT count(id) FROM results");
    if (!query.executeStep())
        return std::unexpected(Error{0, query.getErrorMsg()});
    return query.getColumn("count(id)").getInt();
}

std::expected<std::pair<std::int32_t, web_service::SaveResultRequest>, Error> LocalDatabase::firstResult() {
    SQLite::Statement query(*m_connection, "SELECT * FROM results LIMIT 1");
    if (!query.executeStep())
        return std::unexpected(Error{2, "no more result in the queue"});
    auto request = parseSaveResultRequest(query.getColumn("data").getString());
    if (!request)
        return std::unexpected(Error{1, std::move(request.error())});
    return std::pair{query.getColumn("id").getInt(), std::move(*request)};
}

std::expected<void, Error> LocalDatabase::removeResult(std::int64_t id) {
    SQLite::Statement remove(*m_connection, "DELETE FROM results WHERE id=$id");
    remove.bind("$id", id);
    if (remove.exec() != 1)
        return std::unexpected(Error{0, m_connection->getErrorMsg()});
    return {};
}

std::expected<void, Error> LocalDatabase::insertResult(web_service::SaveResultRequest const& request) {
    auto text = saveResultRequestText(request);
    if (!text)
        return std::unexpected(Error{1, std::move(text.error())});
    SQLite::Statement insert(*m_connection, "INSERT INTO results (data) VALUES ($data)");
    insert.bind("$data", *text);
    if (insert.exec() != 1)
        return std::unexpected(Error{0, m_connection->getErrorMsg()});
    return {};
}

}  // namespace korvi::database
