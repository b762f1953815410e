// The engine's download phase on loopback beside curl, or against given servers.
//
//   korvi_speed_bench [--threads N] [--duration-ms D] [--rounds R]
//       Starts the stand-in; each round runs the engine's timed download phase
//       with N connections, then N curl processes fetching the same bodies, and
//       prints throughput and CPU seconds per GB of each, then the engine's peak
//       resident memory.
//   korvi_speed_bench --goodput URL[,URL...] [--threads N] [--duration-ms D] [--slow-start-ms S]
//       Runs the download phase against those servers and prints "goodput_bps <n>",
//       the phase's average bitrate without its slow start.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include "runtime/async/reason_context.h"
#include "runtime/event_loop/tests/loop_test_support.h"
#include "runtime/events/event_bus.h"
#include "runtime/util/logger.h"
#include "speed/transfer/download_test.h"
#include "testbed/fixture/testbed_process.h"

extern char** environ;

namespace korvi::speed::transfer {
namespace {

struct Options {
    int threads = 8;
    std::uint32_t durationMs = 10000;
    std::uint16_t slowStartMs = 0;
    int rounds = 2;
    std::vector<std::string> goodputUrls;
};

// Bodies large enough that a connection fetches a few of them in a phase.
constexpr std::uint64_t kBodyBytes = 1ULL << 30;

double cpuSeconds(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
        static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

long peakResidentKb() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

struct Figures {
    double bitsPerSecond = 0;
    double cpuSecondsPerGb = 0;
    std::uint64_t bytes = 0;
};

struct PhaseOutcome {
    int result = -1;
    Figures figures;
    double averageExcludingSlowStart = 0;
};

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
    auto const start = std::chrono::steady_clock::now();
    auto running = download.run([] {});
    PhaseOutcome outcome;
    outcome.result =
        loop.run(std::move(running), std::chrono::milliseconds(options.durationMs) + std::chrono::minutes(1))
            .value_or(-1);
    double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double const cpu = cpuSeconds(RUSAGE_SELF) - cpuStart;
    auto const& record = *test.speed->download;
    outcome.figures.bytes = record.bytesTransferred;
    // What the engine itself measured over the sampled period, start-up and joining left out.
    outcome.figures.bitsPerSecond = record.averageIncludingSlowStart;
    outcome.figures.cpuSecondsPerGb = cpu / (static_cast<double>(record.bytesTransferred) / 1e9);
    outcome.averageExcludingSlowStart = record.averageExcludingSlowStart;
    static_cast<void>(seconds);
    return outcome;
}

std::optional<Figures> runCurl(std::string const& url, std::string const& caFile, int parallel) {
    double const cpuStart = cpuSeconds(RUSAGE_CHILDREN);
    auto const start = std::chrono::steady_clock::now();
    std::vector<pid_t> children;
    for (int i = 0; i < parallel; ++i) {
        std::vector<std::string> args = {"curl", "-s", "-o", "/dev/null", "--cacert", caFile, url};
        std::vector<char*> argv;
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (posix_spawnp(&pid, "curl", nullptr, nullptr, argv.data(), environ) != 0)
            return std::nullopt;
        children.push_back(pid);
    }
    bool failed = false;
    for (pid_t pid : children) {
        int status = 0;
        waitpid(pid, &status, 0);
        failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    if (failed)
        return std::nullopt;
    double const seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::uint64_t const bytes = kBodyBytes * static_cast<std::uint64_t>(parallel);
    return Figures{static_cast<double>(bytes) * 8 / seconds,
                   (cpuSeconds(RUSAGE_CHILDREN) - cpuStart) / (static_cast<double>(bytes) / 1e9), bytes};
}

std::vector<std::string> splitUrls(std::string const& text) {
    std::vector<std::string> urls;
    std::stringstream stream(text);
    std::string url;
    while (std::getline(stream, url, ','))
        urls.push_back(url);
    return urls;
}

std::optional<Options> parse(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc)
            return std::nullopt;
        std::string_view arg = argv[i];
        std::string value = argv[i + 1];
        if (arg == "--threads")
            options.threads = std::stoi(value);
        else if (arg == "--duration-ms")
            options.durationMs = static_cast<std::uint32_t>(std::stoul(value));
        else if (arg == "--slow-start-ms")
            options.slowStartMs = static_cast<std::uint16_t>(std::stoul(value));
        else if (arg == "--rounds")
            options.rounds = std::stoi(value);
        else if (arg == "--goodput")
            options.goodputUrls = splitUrls(value);
        else
            return std::nullopt;
    }
    if (options.threads < 1 || options.threads > 255)
        return std::nullopt;
    return options;
}

int goodput(Options const& options) {
    PhaseOutcome outcome = runEnginePhase(options.goodputUrls, options);
    if (outcome.result != 0) {
        std::fprintf(stderr, "download phase ended with %d\n", outcome.result);
        return 1;
    }
    std::printf("goodput_bps %.0f\n", outcome.averageExcludingSlowStart);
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
    std::printf("%-6s %-7s %5s %12s %14s\n", "scheme", "client", "round", "Mbit/s", "cpu_s_per_GB");
    for (auto server : {testbed::kMeasureHttp1, testbed::kMeasureHttps1}) {
        std::string const url = bed.measurementUrl(server, path);
        std::string const scheme = bed.measurementServer(server).scheme;
        for (int round = 1; round <= options.rounds; ++round) {
            PhaseOutcome engine = runEnginePhase({url}, options);
            if (engine.result != 0) {
                std::fprintf(stderr, "download phase ended with %d\n", engine.result);
                return 1;
            }
            std::printf("%-6s %-7s %5d %12.0f %14.3f\n", scheme.c_str(), "engine", round,
                        engine.figures.bitsPerSecond / 1e6, engine.figures.cpuSecondsPerGb);
            auto curl = runCurl(url, bed.caFile(), options.threads);
            if (!curl) {
                std::fprintf(stderr, "curl failed\n");
                return 1;
            }
            std::printf("%-6s %-7s %5d %12.0f %14.3f\n", scheme.c_str(), "curl", round, curl->bitsPerSecond / 1e6,
                        curl->cpuSecondsPerGb);
            std::fflush(stdout);
        }
    }
    std::printf("engine peak resident memory: %.1f MB\n", static_cast<double>(peakResidentKb()) / 1024);
    return 0;
}

}  // namespace
}  // namespace korvi::speed::transfer

int main(int argc, char** argv) {
    using namespace korvi::speed::transfer;
    // The per-tick sample lines would drown the figures.
    korvi::utils::setGlobalLevel(spdlog::level::warn);
    spdlog::set_level(spdlog::level::warn);
    auto options = parse(argc, argv);
    if (!options) {
        std::fprintf(stderr,
                     "usage: %s [--threads N] [--duration-ms D] [--rounds R] [--slow-start-ms S] "
                     "[--goodput URL[,URL...]]\n",
                     argv[0]);
        return 2;
    }
    if (!options->goodputUrls.empty())
        return goodput(*options);
    return compare(*options);
}
