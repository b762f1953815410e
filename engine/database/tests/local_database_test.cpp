// The engine database: schema, the authentication row, the result queue's rows and
// the failures each operation reports as values.

#include "database/local_database.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <limits>
#include <optional>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include "database/encrypted_vfs.h"
#include "database/tests/byte_pattern.h"
#include "database/tests/reference_cipher.h"
#include "database/tests/temp_directory.h"

namespace korvi::database {
namespace {

using testing::pattern;
using testing::readBytes;
using testing::TempDirectory;
using testing::writeBytes;

// The database keeps a queued result as whatever text it is given; these stand in
// for the upload record's JSON.
std::string resultText(std::string const& runId) {
    return R"({"engineVersion":"1.2.3","scenarioRunId":")" + runId + R"("})";
}

template <typename T>
std::optional<Error> errorOf(Result<T> const& result) {
    return result ? std::nullopt : std::optional<Error>(result.error());
}

// A second connection to the same file, for what the class itself does not show.
class RawConnection {
public:
    explicit RawConnection(std::string const& path) : m_database(path, SQLite::OPEN_READWRITE, 0, kEncryptedVfsName) {}
    int count(char const* sql) { return m_database.execAndGet(sql).getInt(); }
    void exec(char const* sql) { m_database.exec(sql); }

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

// The schema commits as a whole: a statement that fails leaves nothing of the ones
// before it, and the file opens again once the clash is gone.
TEST_F(LocalDatabaseTest, SchemaThatFailsPartWayLeavesTheFileAsItWas) {
    openDatabase();
    RawConnection(m_path).exec(
        "DROP TABLE auth; DROP TABLE results; CREATE TABLE other (id INTEGER); "
        "CREATE INDEX results ON other (id); PRAGMA user_version = 7;");
    auto const failed = LocalDatabase::open(m_path);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, ErrorKind::SchemaFailed);
    EXPECT_EQ(failed.error().message, "database initialization failed: there is already an index named results");
    RawConnection raw(m_path);
    EXPECT_EQ(raw.count("SELECT count(*) FROM sqlite_master WHERE name = 'auth'"), 0);
    EXPECT_EQ(raw.count("PRAGMA user_version"), 7);
    raw.exec("DROP INDEX results; INSERT INTO other VALUES (1);");
    EXPECT_TRUE(LocalDatabase::open(m_path));
}

TEST_F(LocalDatabaseTest, ReopenKeepsExistingRows) {
    {
        auto database = openDatabase();
        ASSERT_TRUE(database.insertResult(resultText("kept")));
    }
    auto database = openDatabase();
    EXPECT_EQ(database.countResults(), 1);
}

// A crash while the journal's header was being written leaves it shorter than the
// header; a power loss before its first sync leaves its header as zeros. Neither holds
// anything to roll back, so the committed rows stay and writing goes on.
TEST_F(LocalDatabaseTest, TornJournalBesideTheFileNeitherBlocksTheOpenNorLosesRows) {
    std::vector<unsigned char> const journals[] = {pattern(0), pattern(7), pattern(kFileHeaderSize - 1),
                                                   std::vector<unsigned char>(kFileHeaderSize, 0),
                                                   std::vector<unsigned char>(kFileHeaderSize + 4096, 0)};
    for (auto const& journal : journals) {
        SCOPED_TRACE(journal.size());
        std::filesystem::remove(m_path);
        {
            auto database = openDatabase();
            ASSERT_TRUE(database.insertResult(resultText("committed")));
        }
        writeBytes(m_path + "-journal", journal);

        auto opened = LocalDatabase::open(m_path);
        ASSERT_TRUE(opened) << opened.error().message;
        EXPECT_EQ(opened->countResults(), 1);
        EXPECT_TRUE(opened->insertResult(resultText("after")));
        EXPECT_EQ(opened->countResults(), 2);
    }
}

// What the file at the path holds before the open, and how the open fails.
struct OpenFailureCase {
    char const* name;
    std::function<void(std::string const& path)> prepare;
    std::string openedPath;
    ErrorKind kind;
    std::string message;
};

TEST_F(LocalDatabaseTest, FailedOpenReportsItsKindWithoutThrowing) {
    std::string const missingFolder = m_dir.file("missing/engine.db");
    OpenFailureCase const cases[] = {
        {"foreign file", [](std::string const& path) { writeBytes(path, std::vector<unsigned char>(4096, 'x')); },
         m_path, ErrorKind::OpenFailed, "SQL logic error"},
        {"missing folder", [](std::string const&) {}, missingFolder, ErrorKind::OpenFailed,
         "unable to open database file"},
        // The layer's header is whole, so the open passes it; what follows deciphers
        // to no database at all.
        {"garbage behind a valid header",
         [](std::string const& path) {
             auto bytes = pattern(kFileHeaderSize + 4096);
             std::copy(kFileMagic.begin(), kFileMagic.end(), bytes.begin());
             writeBytes(path, bytes);
         },
         m_path, ErrorKind::CorruptData, "database initialization failed: file is not a database"},
        {"schema blocked by an index of the table's name",
         [](std::string const& path) {
             ASSERT_TRUE(LocalDatabase::open(path));
             RawConnection(path).exec(
                 "DROP TABLE results; CREATE TABLE other (v TEXT); "
                 "CREATE INDEX results ON other (v);");
         },
         m_path, ErrorKind::SchemaFailed, "database initialization failed: there is already an index named results"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_path);
        c.prepare(m_path);
        std::optional<Error> error;
        EXPECT_NO_THROW(error = errorOf(LocalDatabase::open(c.openedPath)));
        ASSERT_TRUE(error);
        EXPECT_EQ(kindName(error->kind), kindName(c.kind));
        EXPECT_EQ(error->message, c.message);
    }
}

// One operation of the class, reduced to the error it reports.
struct OperationCase {
    char const* name;
    std::function<std::optional<Error>(LocalDatabase&)> run;
};

std::vector<OperationCase> const& everyStatement() {
    static std::vector<OperationCase> const cases = {
        {"loadAuthentication", [](LocalDatabase& d) { return errorOf(d.loadAuthentication()); }},
        {"saveAuthentication",
         [](LocalDatabase& d) {
             return errorOf(d.saveAuthentication({"t", 1, 2, 3}));
         }},
        {"countResults", [](LocalDatabase& d) { return errorOf(d.countResults()); }},
        {"firstResult", [](LocalDatabase& d) { return errorOf(d.firstResult()); }},
        {"removeResult", [](LocalDatabase& d) { return errorOf(d.removeResult(1)); }},
        {"insertResult", [](LocalDatabase& d) { return errorOf(d.insertResult(resultText("x"))); }},
    };
    return cases;
}

// Every operation fails with a statement error, and none throws or quotes a stored
// token.
void expectEveryStatementFails(LocalDatabase& database) {
    for (auto const& operation : everyStatement()) {
        SCOPED_TRACE(operation.name);
        std::optional<Error> error;
        EXPECT_NO_THROW(error = operation.run(database));
        ASSERT_TRUE(error);
        EXPECT_EQ(kindName(error->kind), kindName(ErrorKind::StatementFailed));
        EXPECT_FALSE(error->message.empty());
        EXPECT_EQ(error->message.find("sk_live"), std::string::npos) << error->message;
    }
}

TEST_F(LocalDatabaseTest, StatementOnADroppedTableFailsWithoutThrowing) {
    auto database = openDatabase();
    ASSERT_TRUE(database.insertResult(resultText("queued")));
    RawConnection(m_path).exec("DROP TABLE auth; DROP TABLE results;");
    expectEveryStatementFails(database);
    EXPECT_EQ(errorOf(database.countResults())->message, "no such table: results");
}

// The reads find a row but not the columns they read by name.
TEST_F(LocalDatabaseTest, TablesWithoutTheirColumnsFailWithoutThrowing) {
    auto database = openDatabase();
    RawConnection(m_path).exec(
        "DROP TABLE auth; DROP TABLE results; CREATE TABLE auth (other TEXT); "
        "CREATE TABLE results (other TEXT); INSERT INTO auth VALUES ('sk_live_4eC39HqLyjWDarjtT1zdp7dc'); "
        "INSERT INTO results VALUES ('{\"token\":\"sk_live_4eC39HqLyjWDarjtT1zdp7dc\"}');");
    expectEveryStatementFails(database);
}

// Triggers that refuse or silently skip a write, installed through a raw connection.
struct RefusedWriteCase {
    char const* name;
    char const* trigger;
    std::function<std::optional<Error>(LocalDatabase&)> write;
    std::string message;
};

TEST_F(LocalDatabaseTest, RefusedWriteFailsWithoutThrowing) {
    RefusedWriteCase const cases[] = {
        {"result insert aborted",
         "CREATE TRIGGER refuse BEFORE INSERT ON results BEGIN SELECT RAISE(ABORT, 'result row refused'); END",
         [](LocalDatabase& d) { return errorOf(d.insertResult(resultText("x"))); }, "result row refused"},
        {"result insert skipped", "CREATE TRIGGER refuse BEFORE INSERT ON results BEGIN SELECT RAISE(IGNORE); END",
         [](LocalDatabase& d) { return errorOf(d.insertResult(resultText("x"))); }, "no result row was inserted"},
        {"authentication insert skipped", "CREATE TRIGGER refuse BEFORE INSERT ON auth BEGIN SELECT RAISE(IGNORE); END",
         [](LocalDatabase& d) {
             return errorOf(d.saveAuthentication({"t", 1, 2, 3}));
         },
         "no authentication row was inserted"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(m_path);
        auto database = openDatabase();
        RawConnection(m_path).exec(c.trigger);
        std::optional<Error> error;
        EXPECT_NO_THROW(error = c.write(database));
        ASSERT_TRUE(error);
        EXPECT_EQ(kindName(error->kind), kindName(ErrorKind::StatementFailed));
        EXPECT_EQ(error->message, c.message);
        RawConnection raw(m_path);
        EXPECT_EQ(raw.count("SELECT count(*) FROM results") + raw.count("SELECT count(*) FROM auth"), 0);
    }
}

TEST_F(LocalDatabaseTest, DamagedTablePageFailsAsCorruptWithoutThrowing) {
    int rootPage = 0;
    int pageSize = 0;
    {
        auto database = openDatabase();
        ASSERT_TRUE(database.insertResult(resultText("queued")));
        RawConnection raw(m_path);
        rootPage = raw.count("SELECT rootpage FROM sqlite_master WHERE name = 'results'");
        pageSize = raw.count("PRAGMA page_size");
    }
    // A page that deciphers to zeros has no valid b-tree page type.
    auto bytes = readBytes(m_path);
    auto const offset = static_cast<std::size_t>(rootPage - 1) * static_cast<std::size_t>(pageSize);
    ASSERT_GT(rootPage, 1);
    ASSERT_GE(bytes.size(), kFileHeaderSize + offset + static_cast<std::size_t>(pageSize));
    testing::Block base{};
    std::copy(bytes.begin() + 4, bytes.begin() + static_cast<std::ptrdiff_t>(kFileHeaderSize), base.begin());
    auto const stored =
        testing::referenceCipher(base, offset, std::vector<std::uint8_t>(static_cast<std::size_t>(pageSize), 0));
    std::copy(stored.begin(), stored.end(), bytes.begin() + static_cast<std::ptrdiff_t>(kFileHeaderSize + offset));
    writeBytes(m_path, bytes);

    auto database = openDatabase();
    for (auto const& operation : everyStatement()) {
        std::string const name = operation.name;
        if (name == "loadAuthentication" || name == "saveAuthentication")
            continue;
        SCOPED_TRACE(name);
        std::optional<Error> error;
        EXPECT_NO_THROW(error = operation.run(database));
        ASSERT_TRUE(error);
        EXPECT_EQ(kindName(error->kind), kindName(ErrorKind::CorruptData));
        EXPECT_EQ(error->message, "database disk image is malformed");
    }
    EXPECT_TRUE(database.saveAuthentication({"t", 1, 2, 3})) << "the auth table's page is whole";
}

TEST_F(LocalDatabaseTest, LoadOnEmptyTableReportsNoRow) {
    auto database = openDatabase();
    auto const loaded = database.loadAuthentication();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(kindName(loaded.error().kind), kindName(ErrorKind::NoRow));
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
    ASSERT_TRUE(database.insertResult(resultText("older")));
    ASSERT_TRUE(database.insertResult(resultText("newer")));
    EXPECT_EQ(database.countResults(), 2);

    auto const first = database.firstResult();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->second, resultText("older"));
    ASSERT_TRUE(database.removeResult(first->first));
    EXPECT_EQ(database.countResults(), 1);

    auto const second = database.firstResult();
    ASSERT_TRUE(second);
    EXPECT_EQ(second->second, resultText("newer"));
    EXPECT_GT(second->first, first->first);
    ASSERT_TRUE(database.removeResult(second->first));
    EXPECT_EQ(database.countResults(), 0);
}

// The queue neither reads nor checks what it keeps: any text that does not read as a
// number comes back as given.
TEST_F(LocalDatabaseTest, QueuedTextComesBackByteForByte) {
    std::string const texts[] = {
        "{not json",
        std::string("bytes \xff\xfe that are no UTF-8", 27),
        std::string("a NUL\0inside", 12),
        "",
    };
    auto database = openDatabase();
    for (auto const& text : texts)
        ASSERT_TRUE(database.insertResult(text));
    for (auto const& text : texts) {
        auto const first = database.firstResult();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->second, text);
        ASSERT_TRUE(database.removeResult(first->first));
    }
}

TEST_F(LocalDatabaseTest, FirstResultOnEmptyQueueReportsNoRow) {
    auto database = openDatabase();
    auto const first = database.firstResult();
    ASSERT_FALSE(first);
    EXPECT_EQ(kindName(first.error().kind), kindName(ErrorKind::NoRow));
    EXPECT_EQ(first.error().message, "no more result in the queue");
}

TEST_F(LocalDatabaseTest, RemovingAnAbsentRowReportsNotFound) {
    auto database = openDatabase();
    ASSERT_TRUE(database.insertResult(resultText("present")));
    auto const removed = database.removeResult(999);
    ASSERT_FALSE(removed);
    EXPECT_EQ(kindName(removed.error().kind), kindName(ErrorKind::NotFound));
    EXPECT_EQ(removed.error().message, "no queued result with id 999");
    EXPECT_EQ(database.countResults(), 1);
}

TEST_F(LocalDatabaseTest, MovedDatabaseKeepsItsConnection) {
    auto database = openDatabase();
    ASSERT_TRUE(database.insertResult(resultText("moved")));
    LocalDatabase moved = std::move(database);
    EXPECT_EQ(moved.countResults(), 1);
    auto other = LocalDatabase::open(m_dir.file("other.db"));
    ASSERT_TRUE(other);
    moved = std::move(*other);
    EXPECT_EQ(moved.countResults(), 0);
}

}  // namespace
}  // namespace korvi::database
