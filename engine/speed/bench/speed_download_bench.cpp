// The engine's download phase on loopback beside curl, or against given servers.
//
//   korvi_speed_bench [--threads N] [--duration-ms D] [--rounds R]
//       Starts the stand-in; each round runs the engine's timed download phase
//       with N connections, then N curl processes fetching the same bodies, and
//       prints throughput and CPU seconds per GB of each, then the engine's peak
//       resident memory.
//   korvi_speed_bench --goodput URL[,URL...] [--threads N] [--duration-ms D] [--slow-start-ms S]
//       Runs the download phase against those servers and prints "goodput_bps <n>",
//       the phase's average bitrate without its slow start, then the average
//       including it and the peak.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "runtime/async/reason_context.h"
#include "runtime/event_loop/tests/loop_test_support.h"
#include "runtime/events/event_bus.h"
#include "speed/bench/phase_bench.h"
#include "speed/transfer/download_test.h"
#include "testbed/fixture/testbed_process.h"

namespace korvi::speed::transfer {
namespace {

using bench::cpuSeconds;
using bench::Figures;
using bench::Options;
using bench::peakResidentKb;
using bench::PhaseOutcome;
using bench::printHeader;
using bench::printRow;

// Bodies large enough that a connection fetches a few of them in a phase.
constexpr std::uint64_t kBodyBytes = 1ULL << 30;

PhaseOutcome runEnginePhase(std::vector<std::string> const& urls, Options const& options) {
    test::CurrentLoop loop;
    events::EventBus bus;
    utils::event_loop::ReasonContext parent;
    model::TestModel test;
    test.speed.emplace();
    test.config.speed.download.threads = static_cast<std::uint8_t>(options.threads);
    test.config.speed.download.duration = options.durationMs;
    test.config.speed.download.slowStartPeriod = options.slowStartMs;
    std::vector<model::InfoServerModel> servers;
    for (std::size_t i = 0; i < urls.size(); ++i) {
        model::InfoServerModel server;
        server.serverId = static_cast<std::uint32_t>(i + 1);
        server.downloadUrl = urls[i];
        servers.push_back(server);
    }
    DownloadTest download(&parent, DownloadForm::Timed, test, servers,
                          TransferIdentity{"desktop", "korvi.desktop", "bench", "bench"}, bus);
    download.resetRecord();
    double const cpuStart = cpuSeconds(RUSAGE_SELF);
    auto running = download.run([] {});
    PhaseOutcome outcome;
    outcome.result =
        loop.run(std::move(running), std::chrono::milliseconds(options.durationMs) + std::chrono::minutes(1))
            .value_or(-1);
    double const cpu = cpuSeconds(RUSAGE_SELF) - cpuStart;
    auto const& record = *test.speed->download;
    outcome.figures.bytes = record.bytesTransferred;
    // What the engine itself measured over the sampled period, start-up and joining left out.
    outcome.figures.bitsPerSecond = record.averageIncludingSlowStart;
    outcome.figures.cpuSecondsPerGb = cpu / (static_cast<double>(record.bytesTransferred) / 1e9);
    outcome.averageExcludingSlowStart = record.averageExcludingSlowStart;
    outcome.peak = record.peak;
    return outcome;
}

std::optional<Figures> runCurl(std::string const& url, std::string const& caFile, int parallel) {
    return bench::runCurls({"-s", "-o", "/dev/null", "--cacert", caFile, url}, parallel,
                           kBodyBytes * static_cast<std::uint64_t>(parallel));
}

int goodput(Options const& options) {
    PhaseOutcome outcome = runEnginePhase(options.goodputUrls, options);
    if (outcome.result != 0) {
        std::fprintf(stderr, "download phase ended with %d\n", outcome.result);
        return 1;
    }
    bench::printGoodput(outcome);
    return 0;
}

int compare(Options const& options) {
    auto started = testbed::TestbedProcess::start();
    if (!started) {
        std::fprintf(stderr, "stand-in: %s\n", started.error().c_str());
        return 1;
    }
    auto& bed = **started;
    bed.trustCa();
    std::string const path = "/download/" + std::to_string(kBodyBytes);
    printHeader();
    for (auto server : {testbed::kMeasureHttp1, testbed::kMeasureHttps1}) {
        std::string const url = bed.measurementUrl(server, path);
        std::string const scheme = bed.measurementServer(server).scheme;
        for (int round = 1; round <= options.rounds; ++round) {
            PhaseOutcome engine = runEnginePhase({url}, options);
            if (engine.result != 0) {
                std::fprintf(stderr, "download phase ended with %d\n", engine.result);
                return 1;
            }
            printRow(scheme, "engine", round, engine.figures);
            auto curl = runCurl(url, bed.caFile(), options.threads);
            if (!curl) {
                std::fprintf(stderr, "curl failed\n");
                return 1;
            }
            printRow(scheme, "curl", round, *curl);
        }
    }
    std::printf("engine peak resident memory: %.1f MB\n", static_cast<double>(peakResidentKb()) / 1024);
    return 0;
}

}  // namespace
}  // namespace korvi::speed::transfer

int main(int argc, char** argv) {
    return korvi::speed::bench::benchMain(argc, argv, korvi::speed::transfer::goodput, korvi::speed::transfer::compare);
}
