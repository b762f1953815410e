// The engine database: schema, the authentication row, the result queue's rows and
// the failures each operation reports.

#include "database/local_database.h"

#include <limits>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "database/encrypted_vfs.h"
#include "database/tests/temp_directory.h"

namespace korvi::database {
namespace {

using testing::readBytes;
using testing::TempDirectory;
using testing::writeBytes;
using web_service::SaveResultRequest;

SaveResultRequest requestNamed(std::string const& runId) {
    SaveResultRequest request;
    request.scenarioRunId = runId;
    request.engineVersion = "1.2.3";
    request.bytesTransferred = 123456789;
    request.ip = "192.0.2.7";
    return request;
}

// A second connection to the same file, for what the class itself does not show.
class RawConnection {
public:
    explicit RawConnection(std::string const& path) : m_database(path, SQLite::OPEN_READWRITE, 0, kEncryptedVfsName) {}
    int count(char const* sql) { return m_database.execAndGet(sql).getInt(); }
    void exec(char const* sql) { m_database.exec(sql); }
    SQLite::Database& database() { return m_database; }

private:
    SQLite::Database m_database;
};

class LocalDatabaseTest : public ::testing::Test {
protected:
    LocalDatabase openDatabase() {
        auto database = LocalDatabase::open(m_path);
        if (!database)
            throw std::runtime_error("open failed: " + database.error().message);
        return std::move(*database);
    }

    TempDirectory m_dir;
    std::string const m_path = m_dir.file("engine.db");
};

TEST_F(LocalDatabaseTest, OpenCreatesTheFileWithBothTables) {
    openDatabase();
    auto const bytes = readBytes(m_path);
    ASSERT_GE(bytes.size(), 20u);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 4),
              (std::vector<unsigned char>{0xdb, 0x00, 0x50, 0xae}));
    RawConnection raw(m_path);
    EXPECT_EQ(raw.count("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN ('auth', 'results')"), 2);
    EXPECT_EQ(raw.count("PRAGMA user_version"), 0);
}

TEST_F(LocalDatabaseTest, ReopenKeepsExistingRows) {
    {
        auto database = openDatabase();
        ASSERT_TRUE(database.insertResult(requestNamed("kept")));
    }
    auto database = openDatabase();
    EXPECT_EQ(database.countResults(), 1);
}

TEST_F(LocalDatabaseTest, OpenRefusesAForeignFile) {
    writeBytes(m_path, std::vector<unsigned char>(4096, 'x'));
    auto const database = LocalDatabase::open(m_path);
    ASSERT_FALSE(database);
    EXPECT_EQ(database.error().kind, 0);
    EXPECT_FALSE(database.error().message.empty());
}

TEST_F(LocalDatabaseTest, OpenRefusesAPathInAMissingFolder) {
    auto const database = LocalDatabase::open(m_dir.file("missing/engine.db"));
    ASSERT_FALSE(database);
    EXPECT_EQ(database.error().kind, 0);
}

TEST_F(LocalDatabaseTest, SchemaThatCannotBeCreatedFailsTheOpen) {
    {
        ASSERT_TRUE(LocalDatabase::open(m_path));
        RawConnection raw(m_path);
        raw.exec("DROP TABLE results; CREATE TABLE other (v TEXT); CREATE INDEX results ON other (v);");
    }
    auto const database = LocalDatabase::open(m_path);
    ASSERT_FALSE(database);
    EXPECT_EQ(database.error().kind, 0);
    EXPECT_EQ(database.error().message, "database initialization failed: there is already an index named results");
}

TEST_F(LocalDatabaseTest, LoadOnEmptyTableReportsNoRow) {
    auto database = openDatabase();
    auto const loaded = database.loadAuthentication();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().kind, 2);
    EXPECT_EQ(loaded.error().message, "no authentication data found");
}

TEST_F(LocalDatabaseTest, SaveInsertsOnceThenUpdates) {
    auto database = openDatabase();
    ASSERT_TRUE(database.saveAuthentication({"first", 100, 10, 5}));
    ASSERT_TRUE(database.saveAuthentication({"second", 200, 20, 7}));
    auto const loaded = database.loadAuthentication();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->token, "second");
    EXPECT_EQ(loaded->expiration_time, 200);
    EXPECT_EQ(loaded->safety_interval, 20);
    EXPECT_EQ(loaded->retry_interval, 7);
    RawConnection raw(m_path);
    EXPECT_EQ(raw.count("SELECT count(*) FROM auth"), 1);
}

TEST_F(LocalDatabaseTest, StoredAuthenticationComesBackExactlyAfterReopen) {
    AuthenticationData const stored{"tök€n with 'quotes'; DROP TABLE auth; --",
                                    std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::min(),
                                    -1};
    {
        auto database = openDatabase();
        ASSERT_TRUE(database.saveAuthentication(stored));
    }
    auto database = openDatabase();
    auto const loaded = database.loadAuthentication();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->token, stored.token);
    EXPECT_EQ(loaded->expiration_time, stored.expiration_time);
    EXPECT_EQ(loaded->safety_interval, stored.safety_interval);
    EXPECT_EQ(loaded->retry_interval, stored.retry_interval);
}

TEST_F(LocalDatabaseTest, ResultsLeaveTheQueueOldestFirst) {
    auto database = openDatabase();
    EXPECT_EQ(database.countResults(), 0);
    ASSERT_TRUE(database.insertResult(requestNamed("older")));
    ASSERT_TRUE(database.insertResult(requestNamed("newer")));
    EXPECT_EQ(database.countResults(), 2);

    auto const first = database.firstResult();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->second.scenarioRunId, "older");
    EXPECT_EQ(saveResultRequestText(first->second), saveResultRequestText(requestNamed("older")));
    ASSERT_TRUE(database.removeResult(first->first));
    EXPECT_EQ(database.countResults(), 1);

    auto const second = database.firstResult();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->second.scenarioRunId, "newer");
    EXPECT_GT(second->first, first->first);
    ASSERT_TRUE(database.removeResult(second->first));
    EXPECT_EQ(database.countResults(), 0);
}

TEST_F(LocalDatabaseTest, FirstResultOnEmptyQueueReportsNoRow) {
    auto database = openDatabase();
    auto const first = database.firstResult();
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().kind, 2);
    EXPECT_EQ(first.error().message, "no more result in the queue");
}

TEST_F(LocalDatabaseTest, UnreadableRowReportsJsonFailureAndStays) {
    auto database = openDatabase();
    RawConnection(m_path).exec("INSERT INTO results (data) VALUES ('{not json')");
    auto const first = database.firstResult();
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().kind, 1);
    EXPECT_NE(first.error().message.find("parse error"), std::string::npos) << first.error().message;
    EXPECT_EQ(database.countResults(), 1);
}

TEST_F(LocalDatabaseTest, RemovingAnAbsentRowFails) {
    auto database = openDatabase();
    ASSERT_TRUE(database.insertResult(requestNamed("present")));
    auto const removed = database.removeResult(999);
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().kind, 0);
    EXPECT_FALSE(removed.error().message.empty());
    EXPECT_EQ(database.countResults(), 1);
}

TEST_F(LocalDatabaseTest, RequestThatCannotBeWrittenIsNotQueued) {
    auto database = openDatabase();
    auto request = requestNamed("bad");
    request.os = std::string("\xff\xfe", 2);
    auto const inserted = database.insertResult(request);
    ASSERT_FALSE(inserted);
    EXPECT_EQ(inserted.error().kind, 1);
    EXPECT_NE(inserted.error().message.find("invalid UTF-8"), std::string::npos) << inserted.error().message;
    EXPECT_EQ(database.countResults(), 0);
}

TEST_F(LocalDatabaseTest, MovedDatabaseKeepsItsConnection) {
    auto database = openDatabase();
    ASSERT_TRUE(database.insertResult(requestNamed("moved")));
    LocalDatabase moved = std::move(database);
    EXPECT_EQ(moved.countResults(), 1);
    auto other = LocalDatabase::open(m_dir.file("other.db"));
    ASSERT_TRUE(other);
    moved = std::move(*other);
    EXPECT_EQ(moved.countResults(), 0);
}

TEST(QueuedResultText, ParsesBackWhatItWrote) {
    auto const request = requestNamed("round trip");
    auto const text = saveResultRequestText(request);
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find(' ', text->find("\"scenarioRunId\"")), text->find("round trip") + 5);
    auto const parsed = parseSaveResultRequest(*text);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(saveResultRequestText(*parsed), text);
}

TEST(QueuedResultText, RefusesCommentsInStoredText) {
    auto const text = saveResultRequestText(requestNamed("x"));
    ASSERT_TRUE(text);
    EXPECT_FALSE(parseSaveResultRequest("/* note */" + *text));
}

}  // namespace
}  // namespace korvi::database
