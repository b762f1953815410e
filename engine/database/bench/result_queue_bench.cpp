// One trip of a result through the queue (insert, read the oldest, remove) in the
// engine database behind its enciphering file layer, beside the same statements on a
// plain SQLite file. Each statement commits on its own, as the queue does.
#include <filesystem>
#include <stdexcept>
#include <string>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

#include "database/local_database.h"
#include "database/tests/temp_directory.h"

namespace korvi::database {
namespace {

// The size and shape of a queued upload record: every part at its default, with
// the few members a desktop run always sets.
constexpr char const* kResultText =
    R"({"appVersion":"2.0.1","browseResult":{"browsedURLs":[],"bytesTransferred":0,"performanceRateAvg":0.0,)"
    R"("status":"OK","timeElapsed":0},"bytesTransferred":0,"engineVersion":"","globalStatus":"OK","os":"",)"
    R"("osCodeName":"","osFlavor":"","osType":"","osVersion":"","scenarioMetadata":"",)"
    R"("scenarioRunId":"4f1c2d3e-aaaa-4bbb-8ccc-0123456789ab","speedResult":{"downloadConnections":0,)"
    R"("downloadDuration":0,"downloadSpeedAvg":0,"downloadSpeedMax":0,"latencyAvg":0.0,"latencyJitter":0.0,)"
    R"("latencyMedian":0.0,"latencyMin":0.0,"latencySamples":0,"poolAutoSelect":false,"poolId":0,)"
    R"("serverUsage":[],"status":"OK","uploadCacheDuration":0,"uploadConnections":0,"uploadDuration":0,)"
    R"("uploadSpeedAvg":0,"uploadSpeedMax":0},"streamResult":{"bytesTransferred":0,"injectionVersion":"",)"
    R"("performanceRateAvg":0.0,"player":"","playerVersion":"","status":"OK","streamFetchMode":"none",)"
    R"("streamMode":"player","timeElapsed":0,"watchedVideos":[]}})";

// The schema the engine runs on every open.
constexpr char const* kSchemaText =
    "PRAGMA user_version = 0;"
    "CREATE TABLE IF NOT EXISTS auth (token TEXT NOT NULL, expiration_time BIG INT NOT NULL,"
    " safety_interval BIG INT NOT NULL, retry_interval BIG INT NOT NULL);"
    "CREATE TABLE IF NOT EXISTS results (id INTEGER PRIMARY KEY AUTOINCREMENT, data STRING NOT NULL);";

void BM_EngineDatabase(benchmark::State& state) {
    testing::TempDirectory directory;
    auto database = LocalDatabase::open(directory.file("engine.db"));
    if (!database)
        throw std::runtime_error(database.error().message);
    std::string const text = kResultText;
    for (auto _ : state) {
        if (!database->insertResult(text))
            throw std::runtime_error("insert failed");
        auto const first = database->firstResult();
        if (!first || !database->removeResult(first->first))
            throw std::runtime_error("first or remove failed");
        benchmark::DoNotOptimize(first);
    }
}

void BM_PlainSqliteReference(benchmark::State& state) {
    testing::TempDirectory directory;
    SQLite::Database database(directory.file("plain.db"), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    database.exec("CREATE TABLE results (id INTEGER PRIMARY KEY AUTOINCREMENT, data STRING NOT NULL)");
    std::string const text = kResultText;
    for (auto _ : state) {
        SQLite::Statement insert(database, "INSERT INTO results (data) VALUES ($data)");
        insert.bind("$data", text);
        insert.exec();
        SQLite::Statement first(database, "SELECT * FROM results LIMIT 1");
        if (!first.executeStep())
            throw std::runtime_error("no row");
        auto const stored = first.getColumn("data").getString();
        benchmark::DoNotOptimize(stored);
        SQLite::Statement remove(database, "DELETE FROM results WHERE id=$id");
        remove.bind("$id", first.getColumn("id").getInt64());
        remove.exec();
    }
}

// Opening the engine database as every engine start does: a fresh file (the first
// start) and one that exists (every later start), beside plain SQLite running the
// same schema text on a plain file.
void BM_OpenEngineDatabase(benchmark::State& state) {
    bool const fresh = state.range(0) != 0;
    testing::TempDirectory directory;
    std::string const path = directory.file("engine.db");
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            std::filesystem::remove(path);
            state.ResumeTiming();
        }
        auto database = LocalDatabase::open(path);
        if (!database)
            throw std::runtime_error(database.error().message);
    }
}

void BM_OpenPlainSqliteReference(benchmark::State& state) {
    bool const fresh = state.range(0) != 0;
    testing::TempDirectory directory;
    std::string const path = directory.file("plain.db");
    for (auto _ : state) {
        if (fresh) {
            state.PauseTiming();
            std::filesystem::remove(path);
            state.ResumeTiming();
        }
        SQLite::Database database(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        database.exec(kSchemaText);
    }
}

BENCHMARK(BM_EngineDatabase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSqliteReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenEngineDatabase)->ArgName("fresh")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenPlainSqliteReference)->ArgName("fresh")->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvi::database

BENCHMARK_MAIN();
