// Memory of the window over full tests in a row: the real window, its engine
// on the Qt loop against the stand-in, runs full tests from the side menu (the
// short speed phases, the stand-in's browse pages and clip). The resident size
// is sampled through the first test, and read after each test once the loop
// has settled; growth from the first test's end to the last one's beyond
// noise would be memory that each test leaves behind. Each reading is given
// again after the allocator returned its free pages, and beside it the bytes
// the allocator has handed out and not had back: growth of the resident size
// while those stay level is pages the allocator holds part-used, not memory a
// test keeps. As in the program, the engine's log lines are kept for crash
// reports; their size is given after each test, the part of the growth that
// is kept by design.
//   korvi_full_test_memory_bench [tests, default 10]
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "api/engine.h"
#include "bench_figures.h"
#include "engine_log/engine_log_sink.h"
#include "live_window_setup.h"
#include "pages/tests/tests/short_server_configuration.h"
#include "shell/allocator_arenas.h"
#include "window/application.h"

namespace {

constexpr int kSettleMs = 2000;
constexpr int kSampleEveryMs = 100;

}  // namespace

int main(int argc, char** argv) {
    // As the program does, before any thread starts.
    limitAllocatorArenas();
    if (!enterBenchNetwork())
        return 1;
    Application app(argc, argv);
    korvi::internal::set_log_callback(engineLogSink);
    int const tests = argc > 1 ? std::max(2, std::atoi(argv[1])) : 10;
    LiveWindow live;
    if (!live.open(4))
        return 1;
    live.standIn->setWebServiceAnswer("getServers", shortServerConfiguration(*live.standIn));
    runFor(kSettleMs);
    double const beforeTests = residentKiB(getpid());
    std::printf("resident on the start page: %.0f KiB\n", beforeTests);

    std::vector<double> during;
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, [&during] { during.push_back(residentKiB(getpid())); });
    std::vector<double> after;
    std::vector<double> trimmed;
    std::vector<double> inUse;
    for (int test = 1; test <= tests; ++test) {
        QElapsedTimer clock;
        clock.start();
        if (test == 1)
            sampler.start(kSampleEveryMs);
        if (!live.startFromMenu(QStringLiteral("full")) || !live.waitForTestEnd(300000)) {
            std::fprintf(stderr, "full test %d did not run through\n", test);
            return 1;
        }
        sampler.stop();
        qint64 const took = clock.elapsed();
        runFor(kSettleMs);
        after.push_back(residentKiB(getpid()));
        malloc_trim(0);
        trimmed.push_back(residentKiB(getpid()));
        struct mallinfo2 const allocator = mallinfo2();
        inUse.push_back(double(allocator.uordblks + allocator.hblkhd) / 1024);
        std::printf(
            "test %2d: %5.1f s, resident after it %.0f KiB, %.0f KiB once trimmed, allocated %.0f KiB, "
            "engine log kept %.0f KiB\n",
            test, double(took) / 1000, after.back(), trimmed.back(), inUse.back(),
            double(engineLogBuffer().copy().size()) / 1024);
        std::fflush(stdout);
    }
    printFigures("resident during the first test", during, "KiB");
    double const growth = (after.back() - after.front()) / after.front() * 100;
    std::printf("growth from the 1st test's end to the %dth's: %+.0f KiB (%+.2f %%)\n", tests,
                after.back() - after.front(), growth);
    std::printf("the same once trimmed: %+.0f KiB (%+.2f %%)\n", trimmed.back() - trimmed.front(),
                (trimmed.back() - trimmed.front()) / trimmed.front() * 100);
    std::printf("allocated, the same: %+.0f KiB\n", inUse.back() - inUse.front());
    std::vector<double> steps;
    for (std::size_t i = 1; i < after.size(); ++i)
        steps.push_back(after[i] - after[i - 1]);
    printFigures("growth per test after the first", steps, "KiB");
    live.close();
    return 0;
}
