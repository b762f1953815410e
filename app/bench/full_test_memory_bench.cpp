// Memory of the window over full tests in a row: the real window, its engine
// on the Qt loop against the stand-in, runs full tests from the side menu (the
// short speed phases, the stand-in's browse pages and clip). Each round is a
// process of its own that runs the tests; the first two are its warm-up (the
// first loads the pages, fonts and decoders, the second fills the caches that
// keep a bound), and what a test leaves behind is the slope from the second
// test's end to the last one's, read once the loop has settled. Beside the
// resident size: the same after the allocator returned its free pages, and the
// bytes it has handed out and not had back. Resident growth while those stay
// level is pages the allocator holds part-used, not memory a test keeps. Beside
// them, what the program keeps on purpose: the history's rows and the engine's
// log lines, kept for crash reports up to their bound.
//   korvi_full_test_memory_bench [tests, default 8] [rounds, default 3]
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "../web_service/bench/bench_environment.h"
#include "api/engine.h"
#include "base/allocator_arenas.h"
#include "bench_figures.h"
#include "engine_log/engine_log_sink.h"
#include "live_window_setup.h"
#include "pages/live/tests/short_server_configuration.h"
#include "window/application.h"

namespace {

constexpr int kSettleMs = 2000;
constexpr int kSampleEveryMs = 100;
constexpr int kWarmUpTests = 2;
constexpr char const* kRoundFlag = "--round";

// What is read after each test, in KiB but for the rows.
struct Reading {
    double resident = 0;
    double trimmed = 0;
    double allocated = 0;
    double engineLog = 0;
    double historyRows = 0;
};

// Printed by a round, read back by the runner: whole numbers print and read alike.
constexpr char const* kPrintFormat =
    "after test %d: resident %.0f KiB, trimmed %.0f KiB, allocated %.0f KiB, engine log %.0f KiB, history rows %.0f\n";
constexpr char const* kReadFormat =
    "after test %d: resident %lf KiB, trimmed %lf KiB, allocated %lf KiB, engine log %lf KiB, history rows %lf";

// One round: the window opened in this process, `tests` full tests, a reading
// line after each on the standard output.
int runRound(int argc, char** argv, int tests) {
    // As the program does, before any thread starts.
    setUpAllocator();
    endIdlePoolThreadsSoon();
    if (!enterBenchNetwork())
        return 1;
    Application app(argc, argv);
    korvi::internal::set_log_callback(engineLogSink);
    LiveWindow live;
    if (!live.open(4))
        return 1;
    live.standIn->setWebServiceAnswer("getServers", shortServerConfiguration(*live.standIn));
    runFor(kSettleMs);
    std::printf("resident on the start page: %.0f KiB\n", residentKiB(getpid()));

    std::vector<double> during;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&during] { during.push_back(residentKiB(getpid())); });
    for (int test = 1; test <= tests; ++test) {
        if (test == 1)
            sampler.start(kSampleEveryMs);
        if (!live.startFromMenu(QStringLiteral("full")) || !live.waitForTestEnd(300000)) {
            std::fprintf(stderr, "full test %d did not run through\n", test);
            return 1;
        }
        sampler.stop();
        runFor(kSettleMs);
        Reading reading;
        reading.resident = residentKiB(getpid());
        malloc_trim(0);
        reading.trimmed = residentKiB(getpid());
        struct mallinfo2 const allocator = mallinfo2();
        reading.allocated = double(allocator.uordblks + allocator.hblkhd) / 1024;
        reading.engineLog = double(engineLogBuffer().copy().size()) / 1024;
        reading.historyRows = double(live.window->historyResultIds().size());
        std::printf(kPrintFormat, test, reading.resident, reading.trimmed, reading.allocated, reading.engineLog,
                    reading.historyRows);
        std::fflush(stdout);
    }
    printFigures("resident during the first test", during, "KiB");
    live.close();
    return 0;
}

// The readings of a round run as a process of its own; empty when it failed.
std::vector<Reading> roundReadings(char const* self, int tests) {
    std::string const command = "'" + std::string(self) + "' " + kRoundFlag + " " + std::to_string(tests);
    std::FILE* round = popen(command.c_str(), "r");
    if (!round)
        return {};
    std::vector<Reading> readings;
    std::array<char, 1024> line{};
    while (std::fgets(line.data(), int(line.size()), round)) {
        std::fputs(line.data(), stdout);
        int test = 0;
        Reading reading;
        if (std::sscanf(line.data(), kReadFormat, &test, &reading.resident, &reading.trimmed, &reading.allocated,
                        &reading.engineLog, &reading.historyRows) == 6)
            readings.push_back(reading);
    }
    std::fflush(stdout);
    if (pclose(round) != 0 || int(readings.size()) != tests)
        return {};
    return readings;
}

// Per test from the end of the warm-up to the last test's.
double slope(std::vector<Reading> const& readings, double Reading::*field) {
    std::size_t const first = kWarmUpTests - 1;
    return (readings.back().*field - readings[first].*field) / double(readings.size() - 1 - first);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 2 && std::string(argv[1]) == kRoundFlag)
        return runRound(argc, argv, std::atoi(argv[2]));
    int const tests = argc > 1 ? std::max(kWarmUpTests + 2, std::atoi(argv[1])) : 8;
    int const rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
    std::printf("%d rounds of %d full tests, the first %d of each the warm-up\n", rounds, tests, kWarmUpTests);
    std::printf("load average before: %s", loadAverage().c_str());

    struct Series {
        char const* name;
        double Reading::*field;
        char const* unit;
        std::vector<double> perTest;
        std::vector<double> steps;
    };
    std::array<Series, 5> series{{{"resident", &Reading::resident, "KiB", {}, {}},
                                  {"resident once trimmed", &Reading::trimmed, "KiB", {}, {}},
                                  {"allocated", &Reading::allocated, "KiB", {}, {}},
                                  {"kept: engine log", &Reading::engineLog, "KiB", {}, {}},
                                  {"kept: history rows", &Reading::historyRows, "rows", {}, {}}}};
    for (int round = 1; round <= rounds; ++round) {
        std::printf("round %d\n", round);
        std::fflush(stdout);
        std::vector<Reading> const readings = roundReadings(argv[0], tests);
        if (readings.empty()) {
            std::fprintf(stderr, "round %d did not run through\n", round);
            return 1;
        }
        for (Series& each : series) {
            each.perTest.push_back(slope(readings, each.field));
            for (std::size_t i = kWarmUpTests; i < readings.size(); ++i)
                each.steps.push_back(readings[i].*each.field - readings[i - 1].*each.field);
        }
    }
    std::printf("growth per test after the warm-up, one figure a round:\n");
    for (Series const& each : series)
        printFigures(each.name, each.perTest, each.unit);
    std::printf("growth from one test to the next after the warm-up, every round:\n");
    for (Series const& each : series)
        printFigures(each.name, each.steps, each.unit);
    std::printf("load average after: %s", loadAverage().c_str());
    return 0;
}
