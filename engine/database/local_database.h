#pragma once

#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <utility>

#include "database/authentication_data.h"
#include "database/error.h"
#include "database/queued_result_text.h"
#include "web_service/messages/save_result_request.h"

namespace SQLite {
class Database;
}  // namespace SQLite

namespace korvi::database {

// The engine's SQLite file, always opened through the enciphering file layer: the
// stored authentication row and the results that wait to be sent. Engine thread only.
// SQLite's exceptions from a statement pass to the caller; only open turns them into
// an Error.
class LocalDatabase {
public:
    // Opens (creating it when missing) the file at path and creates the schema.
    [[nodiscard]] static std::expected<LocalDatabase, Error> open(std::string const& path);

    LocalDatabase(LocalDatabase&&) noexcept;
    LocalDatabase& operator=(LocalDatabase&&) noexcept;
    LocalDatabase(LocalDatabase const&) = delete;
    LocalDatabase& operator=(LocalDatabase const&) = delete;
    ~LocalDatabase();

    [[nodiscard]] std::expected<void, Error> initializeSchema();

    [[nodiscard]] std::expected<AuthenticationData, Error> loadAuthentication();
    // Replaces the stored row, or adds it when there is none.
    [[nodiscard]] std::expected<void, Error> saveAuthentication(AuthenticationData const& data);

    [[nodiscard]] std::expected<std::int32_t, Error> countResults();
    // The oldest queued result and its row id.
    [[nodiscard]] std::expected<std::pair<std::int32_t, web_service::SaveResultRequest>, Error> firstResult();
    [[nodiscard]] std::expected<void, Error> removeResult(std::int64_t id);
    [[nodiscard]] std::expected<void, Error> insertResult(web_service::SaveResultRequest const& request);

private:
    explicit LocalDatabase(std::unique_ptr<SQLite::Database> connection);

    std::unique_ptr<SQLite::Database> m_connection;
};

}  // namespace korvi::database
