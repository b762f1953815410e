// The enciphering file layer: its on-disk format, the files it refuses, and SQLite
// working through it, rollback journals included.

#include "database/encrypted_vfs.h"

#include <algorithm>
#include <filesystem>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "database/tests/byte_pattern.h"
#include "database/tests/reference_cipher.h"
#include "database/tests/temp_directory.h"

namespace korvi::database {
namespace {

using testing::Block;
using testing::pattern;
using testing::readBytes;
using testing::referenceCipher;
using testing::TempDirectory;
using testing::writeBytes;
using Bytes = std::vector<std::uint8_t>;

constexpr int kCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_MAIN_DB;
constexpr int kReadOnly = SQLITE_OPEN_READONLY | SQLITE_OPEN_MAIN_DB;

sqlite3_vfs* layerVfs() {
    registerEncryptedVfs();
    return sqlite3_vfs_find(kEncryptedVfsName);
}

// One file opened through the layer's own methods, closed when it goes.
class LayerFile {
public:
    LayerFile(std::string path, int flags)
        : m_path(std::move(path)), m_storage(static_cast<std::size_t>(layerVfs()->szOsFile) / 8 + 1) {
        int outFlags = 0;
        m_openCode = layerVfs()->xOpen(layerVfs(), m_path.c_str(), file(), flags, &outFlags);
    }
    ~LayerFile() {
        if (file()->pMethods)
            file()->pMethods->xClose(file());
    }
    LayerFile(LayerFile const&) = delete;
    LayerFile& operator=(LayerFile const&) = delete;

    int openCode() const { return m_openCode; }
    int write(Bytes const& bytes, sqlite3_int64 offset) {
        return file()->pMethods->xWrite(file(), bytes.data(), static_cast<int>(bytes.size()), offset);
    }
    Bytes read(std::size_t size, sqlite3_int64 offset, int expectedCode = SQLITE_OK) {
        Bytes bytes(size, 0xee);
        EXPECT_EQ(file()->pMethods->xRead(file(), bytes.data(), static_cast<int>(size), offset), expectedCode);
        return bytes;
    }
    sqlite3_int64 size() {
        sqlite3_int64 size = -1;
        EXPECT_EQ(file()->pMethods->xFileSize(file(), &size), SQLITE_OK);
        return size;
    }
    int truncate(sqlite3_int64 size) { return file()->pMethods->xTruncate(file(), size); }

private:
    sqlite3_file* file() { return reinterpret_cast<sqlite3_file*>(m_storage.data()); }

    std::string m_path;
    std::vector<std::uint64_t> m_storage;  // aligned for the wrapped file object
    int m_openCode = -1;
};

Block counterBaseOf(std::string const& path) {
    auto const bytes = readBytes(path);
    Block base{};
    std::copy(bytes.begin() + 4, bytes.begin() + 20, base.begin());
    return base;
}

Bytes storedAt(std::string const& path, std::size_t offset, std::size_t size) {
    auto const bytes = readBytes(path);
    if (bytes.size() < offset + size)
        return {};
    return Bytes(bytes.begin() + static_cast<std::ptrdiff_t>(offset),
                 bytes.begin() + static_cast<std::ptrdiff_t>(offset + size));
}

TEST(EncryptedVfs, NewFileHoldsOnlyTheHeaderAndReportsNoContent) {
    TempDirectory dir;
    auto const path = dir.file("new.db");
    LayerFile file(path, kCreate);
    ASSERT_EQ(file.openCode(), SQLITE_OK);
    auto const bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), 20u);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0xdb, 0x00, 0x50, 0xae}));
    EXPECT_EQ(file.size(), 0);
}

TEST(EncryptedVfs, NewFilesGetTheirOwnCounterBase) {
    TempDirectory dir;
    auto const page = pattern(4096);
    LayerFile first(dir.file("a.db"), kCreate);
    LayerFile second(dir.file("b.db"), kCreate);
    ASSERT_EQ(first.write(page, 0), SQLITE_OK);
    ASSERT_EQ(second.write(page, 0), SQLITE_OK);
    EXPECT_NE(counterBaseOf(dir.file("a.db")), counterBaseOf(dir.file("b.db")));
    EXPECT_NE(storedAt(dir.file("a.db"), 20, 4096), storedAt(dir.file("b.db"), 20, 4096));
}

TEST(EncryptedVfs, PageIsStoredEncipheredAfterTheHeader) {
    TempDirectory dir;
    auto const path = dir.file("page.db");
    LayerFile file(path, kCreate);
    auto const page = pattern(4096, 3);
    ASSERT_EQ(file.write(page, 4096), SQLITE_OK);
    EXPECT_EQ(readBytes(path).size(), 20u + 8192u);
    EXPECT_EQ(file.size(), 8192);
    auto const stored = storedAt(path, 4116, 4096);
    EXPECT_NE(stored, page);
    EXPECT_EQ(stored, referenceCipher(counterBaseOf(path), 4096, page));
    EXPECT_EQ(file.read(4096, 4096), page);
}

TEST(EncryptedVfs, RangeStartingInsideABlockIsEncipheredWhole) {
    TempDirectory dir;
    auto const path = dir.file("unaligned.db");
    LayerFile file(path, kCreate);
    auto const data = pattern(24, 40);
    ASSERT_EQ(file.write(data, 24), SQLITE_OK);
    auto const stored = storedAt(path, 44, 24);
    EXPECT_EQ(stored, referenceCipher(counterBaseOf(path), 24, data));
    EXPECT_NE(Bytes(stored.begin(), stored.begin() + 8), Bytes(data.begin(), data.begin() + 8))
        << "the bytes before the first block boundary are stored in clear";
    EXPECT_EQ(file.read(24, 24), data);
    EXPECT_EQ(file.read(8, 32), Bytes(data.begin() + 8, data.begin() + 16));
}

TEST(EncryptedVfs, CounterCarriesIntoTheHighHalf) {
    TempDirectory dir;
    auto const path = dir.file("carry.db");
    Bytes header{0xdb, 0x00, 0x50, 0xae};
    header.insert(header.end(), 8, 0xff);                         // low half: all ones
    header.insert(header.end(), {0x07, 0, 0, 0, 0, 0, 0, 0x80});  // high half
    writeBytes(path, header);
    LayerFile file(path, kCreate);
    ASSERT_EQ(file.openCode(), SQLITE_OK);
    auto const data = pattern(16, 9);
    ASSERT_EQ(file.write(data, 16), SQLITE_OK);
    Block const carried{0, 0, 0, 0, 0, 0, 0, 0, 0x08, 0, 0, 0, 0, 0, 0, 0x80};
    auto const keystream = testing::aesBlock(carried);
    Bytes expected(16);
    for (std::size_t i = 0; i < 16; ++i)
        expected[i] = data[i] ^ keystream[i];
    EXPECT_EQ(storedAt(path, 36, 16), expected);
    EXPECT_EQ(file.read(16, 16), data);
}

TEST(EncryptedVfs, TruncateKeepsTheHeader) {
    TempDirectory dir;
    auto const path = dir.file("truncate.db");
    LayerFile file(path, kCreate);
    ASSERT_EQ(file.write(pattern(3 * 4096), 0), SQLITE_OK);
    ASSERT_EQ(file.truncate(8192), SQLITE_OK);
    EXPECT_EQ(readBytes(path).size(), 8212u);
    EXPECT_EQ(file.size(), 8192);
}

TEST(EncryptedVfs, ShortReadLeavesTheMissingTailZero) {
    TempDirectory dir;
    LayerFile file(dir.file("short.db"), kCreate);
    ASSERT_EQ(file.write(pattern(8), 0), SQLITE_OK);
    auto const bytes = file.read(16, 8, SQLITE_IOERR_SHORT_READ);
    EXPECT_EQ(bytes, Bytes(16, 0));
}

struct RefusedCase {
    char const* name;
    Bytes content;
    int flags;
};

class RefusedFileTest : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedFileTest, OpenFailsWithTheLayersCode) {
    TempDirectory dir;
    auto const path = dir.file("refused.db");
    writeBytes(path, GetParam().content);
    LayerFile file(path, GetParam().flags);
    EXPECT_EQ(file.openCode(), SQLITE_ERROR);
    EXPECT_EQ(readBytes(path), GetParam().content);
}

Bytes foreignHeader() {
    Bytes bytes(64, 0x11);
    bytes[0] = 0xdb;
    bytes[1] = 0x00;
    bytes[2] = 0x50;
    bytes[3] = 0xaf;
    return bytes;
}

INSTANTIATE_TEST_SUITE_P(Files, RefusedFileTest,
                         ::testing::Values(RefusedCase{"TooShort", Bytes(10, 0xdb), kCreate},
                                           RefusedCase{"EmptyReadOnly", Bytes{}, kReadOnly},
                                           RefusedCase{"ForeignMagic", foreignHeader(), kCreate},
                                           RefusedCase{"ForeignMagicReadOnly", foreignHeader(), kReadOnly}),
                         [](auto const& info) { return std::string(info.param.name); });

// A journal torn before its header was whole reads as empty, and opening it for
// writing starts it afresh with a header of its own.
TEST(EncryptedVfs, TornJournalReadsAsEmptyAndIsRewrittenForWriting) {
    constexpr int kJournal = SQLITE_OPEN_MAIN_JOURNAL;
    TempDirectory dir;
    auto const path = dir.file("torn.db-journal");
    // SQLite's own layer takes a journal's permissions from its database file.
    writeBytes(dir.file("torn.db"), Bytes{});
    writeBytes(path, pattern(7));
    {
        LayerFile file(path, SQLITE_OPEN_READONLY | kJournal);
        ASSERT_EQ(file.openCode(), SQLITE_OK);
        EXPECT_EQ(file.size(), 0);
        EXPECT_EQ(file.read(1, 0, SQLITE_IOERR_SHORT_READ), Bytes(1, 0));
    }
    EXPECT_EQ(readBytes(path), pattern(7));
    {
        LayerFile file(path, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | kJournal);
        ASSERT_EQ(file.openCode(), SQLITE_OK);
        EXPECT_EQ(file.size(), 0);
    }
    auto const bytes = readBytes(path);
    ASSERT_EQ(bytes.size(), kFileHeaderSize);
    EXPECT_TRUE(std::equal(kFileMagic.begin(), kFileMagic.end(), bytes.begin()));
}

TEST(EncryptedVfs, PlainSqliteFileIsRefused) {
    TempDirectory dir;
    auto const path = dir.file("plain.db");
    {
        SQLite::Database plain(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        plain.exec("CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('x');");
    }
    LayerFile file(path, kCreate);
    EXPECT_EQ(file.openCode(), SQLITE_ERROR);
    registerEncryptedVfs();
    EXPECT_THROW(SQLite::Database(path, SQLite::OPEN_READWRITE, 0, kEncryptedVfsName), SQLite::Exception);
}

std::vector<std::string> tableRows(SQLite::Database& database) {
    std::vector<std::string> rows;
    SQLite::Statement query(database, "SELECT v FROM t ORDER BY rowid");
    while (query.executeStep())
        rows.push_back(query.getColumn(0).getString());
    return rows;
}

TEST(EncryptedVfs, DatabaseContentIsNotStoredInClear) {
    TempDirectory dir;
    auto const path = dir.file("clear.db");
    registerEncryptedVfs();
    {
        SQLite::Database database(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 0, kEncryptedVfsName);
        database.exec("CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('needle-in-the-file');");
    }
    auto const bytes = readBytes(path);
    std::string const text(bytes.begin(), bytes.end());
    EXPECT_EQ(text.find("SQLite format 3"), std::string::npos);
    EXPECT_EQ(text.find("needle-in-the-file"), std::string::npos);
    SQLite::Database database(path, SQLite::OPEN_READWRITE, 0, kEncryptedVfsName);
    EXPECT_EQ(tableRows(database), std::vector<std::string>{"needle-in-the-file"});
}

// A transaction too large for the page cache writes pages into the database file
// before it ends; only the journal can undo that, by a rollback or, after a crash,
// by the next open.
TEST(EncryptedVfs, JournalUndoesSpilledTransaction) {
    TempDirectory dir;
    auto const path = dir.file("journal.db");
    auto const crashed = dir.file("crashed.db");
    registerEncryptedVfs();
    SQLite::Database database(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE, 0, kEncryptedVfsName);
    database.exec("PRAGMA cache_size = 4; CREATE TABLE t (v TEXT);");
    database.exec(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200) "
        "INSERT INTO t SELECT printf('row %d %.500c', i, 'a') FROM n;");
    auto const before = tableRows(database);
    auto const fileBefore = readBytes(path);

    database.exec("BEGIN; UPDATE t SET v = 'changed ' || v;");
    ASSERT_NE(readBytes(path), fileBefore) << "the transaction never reached the file";
    std::filesystem::copy_file(path, crashed);
    std::filesystem::copy_file(path + "-journal", crashed + "-journal");
    database.exec("ROLLBACK;");
    EXPECT_EQ(tableRows(database), before);

    SQLite::Database recovered(crashed, SQLite::OPEN_READWRITE, 0, kEncryptedVfsName);
    EXPECT_EQ(tableRows(recovered), before);
    EXPECT_EQ(recovered.execAndGet("PRAGMA integrity_check").getString(), "ok");
}

}  // namespace
}  // namespace korvi::database
