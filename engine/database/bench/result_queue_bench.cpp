// One trip of a result through the queue (insert, read the oldest, remove) in the
// engine database behind its enciphering file layer, beside the same statements on a
// plain SQLite file. Each statement commits on its own, as the queue does.
#include <stdexcept>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <benchmark/benchmark.h>

#include "database/local_database.h"
#include "database/tests/temp_directory.h"

namespace korvi::database {
namespace {

web_service::SaveResultRequest sampleResult() {
    web_service::SaveResultRequest request;
    request.appVersion = "2.0.1";
    request.scenarioRunId = "4f1c2d3e-aaaa-4bbb-8ccc-0123456789ab";
    return request;
}

void BM_EngineDatabase(benchmark::State& state) {
    testing::TempDirectory directory;
    auto database = LocalDatabase::open(directory.file("engine.db"));
    if (!database)
        throw std::runtime_error(database.error().message);
    auto const request = sampleResult();
    for (auto _ : state) {
        if (!database->insertResult(request))
            throw std::runtime_error("insert failed");
        auto const first = database->firstResult();
        if (!first || !database->removeResult(first->first))
            throw std::runtime_error("first or remove failed");
    }
}

void BM_PlainSqliteReference(benchmark::State& state) {
    testing::TempDirectory directory;
    SQLite::Database database(directory.file("plain.db"), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    database.exec("CREATE TABLE results (id INTEGER PRIMARY KEY AUTOINCREMENT, data STRING NOT NULL)");
    auto const text = saveResultRequestText(sampleResult()).value();
    for (auto _ : state) {
        SQLite::Statement insert(database, "INSERT INTO results (data) VALUES ($data)");
        insert.bind("$data", text);
        insert.exec();
        SQLite::Statement first(database, "SELECT * FROM results LIMIT 1");
        if (!first.executeStep())
            throw std::runtime_error("no row");
        auto const parsed = parseSaveResultRequest(first.getColumn("data").getString());
        benchmark::DoNotOptimize(parsed);
        SQLite::Statement remove(database, "DELETE FROM results WHERE id=$id");
        remove.bind("$id", first.getColumn("id").getInt64());
        remove.exec();
    }
}

BENCHMARK(BM_EngineDatabase)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainSqliteReference)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace korvi::database

BENCHMARK_MAIN();
