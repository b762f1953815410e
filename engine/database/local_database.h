#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "database/authentication_data.h"
#include "database/error.h"

namespace SQLite {
class Database;
}  // namespace SQLite

namespace korvi::database {

// The engine's SQLite file, always opened through the enciphering file layer: the
// stored authentication row and the results that wait to be sent, each kept as the
// text it was given. Every failure comes back as an Error; no exception leaves a
// method. Engine thread only.
class LocalDatabase {
public:
    // Opens (creating it when missing) the file at path and creates the schema.
    static Result<LocalDatabase> open(std::string const& path);

    LocalDatabase(LocalDatabase&&) noexcept;
    LocalDatabase& operator=(LocalDatabase&&) noexcept;
    LocalDatabase(LocalDatabase const&) = delete;
    LocalDatabase& operator=(LocalDatabase const&) = delete;
    ~LocalDatabase();

    Result<void> initializeSchema();

    Result<AuthenticationData> loadAuthentication();
    // Replaces the stored row, or adds it when there is none.
    Result<void> saveAuthentication(AuthenticationData const& data);

    Result<std::int32_t> countResults();
    // The oldest queued result: its row id and its text exactly as it was inserted.
    Result<std::pair<std::int32_t, std::string>> firstResult();
    Result<void> removeResult(std::int64_t id);
    // Queues a result as its upload record's JSON text. The column's declared type has
    // numeric affinity: a text that reads as a number would come back rewritten.
    Result<void> insertResult(std::string const& text);

private:
    explicit LocalDatabase(std::unique_ptr<SQLite::Database> connection);

    std::unique_ptr<SQLite::Database> m_connection;
};

}  // namespace korvi::database
