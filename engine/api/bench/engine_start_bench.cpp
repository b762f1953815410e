// The engine start through the facade against the stand-in on loopback: from
// startEngine to the start event reaching the host (authentication, device and
// network detection, network information), twenty times each way:
//   BM_EngineColdStart: a new engine on a new database, so it authenticates first;
//   BM_EngineWarmStart: an engine started and stopped once before, on its database.
// Stops and the warm-up start are outside the measured time; the medians are the
// figures to watch (goal: under 100 ms).
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include <benchmark/benchmark.h>

#include "api/delegate.h"
#include "api/engine.h"
#include "api/engine_access.h"
#include "database/tests/temp_directory.h"
#include "network/http/hostname_resolver.h"
#include "runtime/event_loop/tests/loop_test_support.h"
#include "runtime/events/event_catalogue.h"
#include "runtime/events/event_position.h"
#include "testbed/fixture/testbed_process.h"

namespace korvi::api {
namespace {

using events::EventPosition;

testbed::TestbedProcess& bed() {
    static std::unique_ptr<testbed::TestbedProcess> process = [] {
        auto started = testbed::TestbedProcess::start();
        if (!started)
            std::abort();
        (*started)->trustCa();
        if (!network::http::HostnameResolver::instance().setServers("127.0.0.1:" +
                                                                    std::to_string((*started)->dnsPort())))
            std::abort();
        (*started)->setEngineSettings();
        return std::move(*started);
    }();
    return *process;
}

class CountingDelegate final : public Delegate {
public:
    ViewContainer* browseViewContainer(std::uint32_t, std::uint32_t) override { return nullptr; }
    ViewContainer* streamViewContainer(std::uint32_t, std::uint32_t) override { return nullptr; }
    void onEvent(EventType code) override {
        if (code == events::EventCatalogue::descriptor(EventPosition::KorviEventEngineStart).category)
            ++starts;
        if (code == events::EventCatalogue::descriptor(EventPosition::KorviEventEngineStop).category)
            ++stops;
    }

    int starts = 0;
    int stops = 0;
};

// Starts the engine and waits for the host to hear of it; the seconds it took, none when it did not start.
std::optional<double> timedStart(Engine& engine, CountingDelegate& host, korvi::test::CurrentLoop& loop) {
    int const starts = host.starts;
    auto const begin = std::chrono::steady_clock::now();
    engine.startEngine("2.3.4", "2.3", loop.loop().delegate());
    if (!loop.runUntil([&] { return host.starts > starts; }))
        return std::nullopt;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

bool stop(Engine& engine, CountingDelegate& host, korvi::test::CurrentLoop& loop) {
    int const stops = host.stops;
    engine.stopEngine();
    return loop.runUntil([&] { return host.stops > stops; });
}

// One start of a new engine on a new database; with `warm`, the start after a first start and stop.
void startOnce(benchmark::State& state, bool warm) {
    bed();
    for (auto _ : state) {
        korvi::test::CurrentLoop loop;
        database::testing::TempDirectory directory;
        CountingDelegate host;
        auto engine = EngineAccess::make();
        engine->setUser("bench", "secret");
        engine->setDelegate(&host);
        engine->setPersistentStoragePath(directory.file("engine.db"));
        if (warm && (!timedStart(*engine, host, loop) || !stop(*engine, host, loop))) {
            state.SkipWithError("the warm-up start failed");
            break;
        }
        auto const seconds = timedStart(*engine, host, loop);
        if (!seconds) {
            state.SkipWithError("the engine did not start");
            break;
        }
        state.SetIterationTime(*seconds);
        if (!stop(*engine, host, loop)) {
            state.SkipWithError("the engine did not stop");
            break;
        }
    }
}

void BM_EngineColdStart(benchmark::State& state) {
    startOnce(state, false);
}

void BM_EngineWarmStart(benchmark::State& state) {
    startOnce(state, true);
}

BENCHMARK(BM_EngineColdStart)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_EngineWarmStart)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(20)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace korvi::api

BENCHMARK_MAIN();
