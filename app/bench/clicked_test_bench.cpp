// Drawing cost of a real speed test started by a click. The real window, its
// engine on the Qt loop, runs speed tests against the stand-in on loopback,
// whose measurement server carries 25 Mbit/s each way on each of four
// connections: 100 Mbit/s in all. A window round starts its test as a person
// does: the speed page's start button is clicked through the X server's test
// extension. An engine round runs the same test, configured as the window
// configures it, the window told nothing of it and painting nothing: the
// engine alone. Rounds alternate, the order swapped each round.
// Each gives the process's CPU time, the main thread's part of it, where the
// window draws and the engine's event loop runs, and, for the window, its repaints: over
// the download's regular period and over the whole test, from the start to
// the end of its list. Over the rounds, the drawing a window frame: a window
// round's CPU less its engine round's, over its repaints.
// With KORVI_SCREENSHOTS_DIR set, the first window round saves the window as
// the screen shows it a quarter into the download's regular period, as
// speed_test_clicked_download.png.
// With KORVI_PERF_CONTROL naming the control fifo of a `perf record -D -1
// --control fifo:<fifo>` of this process, the profile covers the window
// rounds' downloads alone.
//   korvi_clicked_test_bench [rounds, default 3]
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "../web_service/bench/bench_environment.h"
#include "api/delegate.h"
#include "api/engine.h"
#include "base/allocator_arenas.h"
#include "bench_figures.h"
#include "controller/test_launch.h"
#include "frame_recorder.h"
#include "live_window_setup.h"
#include "part_hosts/test_kinds.h"
#include "perf_control.h"
#include "process_cpu.h"
#include "tests/real_pointer.h"
#include "window/application.h"

namespace {

constexpr int kConnections = 4;
constexpr int kMbitPerSecondEach = 25;
constexpr int kPhaseMs = 8000;

constexpr auto kDownloadRegular = korvi::EventType::KorviEventTestSpeedDownloadRegularPeriod;
constexpr auto kDownloadEnd = korvi::EventType::KorviEventTestSpeedDownloadStatsReady;
constexpr auto kListEnd = korvi::EventType::KorviEventTestNoMoreTests;

// Attached to the engine while it lives: sees each engine event first, then
// hands it on to `next`, if any. The delegate the engine had is given back after.
class EventWatch final : public korvi::Delegate {
public:
    EventWatch(korvi::Delegate* next, std::function<void(korvi::EventType)> seen)
        : m_next(next), m_seen(std::move(seen)), m_had(korvi::Engine::getInstance().delegate()) {
        korvi::Engine::getInstance().setDelegate(this);
    }
    ~EventWatch() { korvi::Engine::getInstance().setDelegate(m_had); }

    korvi::ViewContainer* browseViewContainer(std::uint32_t width, std::uint32_t height) override {
        return m_next ? m_next->browseViewContainer(width, height) : nullptr;
    }
    korvi::ViewContainer* streamViewContainer(std::uint32_t width, std::uint32_t height) override {
        return m_next ? m_next->streamViewContainer(width, height) : nullptr;
    }
    void onEvent(korvi::EventType code) override {
        m_seen(code);
        if (m_next)
            m_next->onEvent(code);
    }

private:
    korvi::Delegate* m_next;
    std::function<void(korvi::EventType)> m_seen;
    korvi::Delegate* m_had;
};

// CPU time and repaints over one stretch of a test.
struct Stretch {
    double cpuSeconds = 0;
    // Of it, the main thread's: the window's and the engine's event loop.
    double mainThreadSeconds = 0;
    int repaints = 0;
    qint64 ms = 0;
};

struct RoundFigures {
    Stretch download;
    Stretch whole;
};

// Marks a stretch's start and end from the CPU, the repaints and a clock.
class StretchMarks {
public:
    // `repaints` records the window's repaints, the update requests its frame pacer lets through.
    explicit StretchMarks(FrameRecorder const* repaints) : m_repaints(repaints) {}
    // Called on the main thread, where the engine's events come.
    void start() {
        m_cpu = cpuSeconds();
        m_mainThread = threadCpuSeconds();
        m_repaintsFrom = count();
        m_clock.start();
    }
    void end(Stretch& into) const {
        into = {cpuSeconds() - m_cpu, threadCpuSeconds() - m_mainThread, count() - m_repaintsFrom, m_clock.elapsed()};
    }
    bool started() const { return m_clock.isValid(); }

private:
    int count() const { return m_repaints ? static_cast<int>(m_repaints->paintMs().size()) : 0; }

    FrameRecorder const* m_repaints;
    double m_cpu = 0;
    double m_mainThread = 0;
    int m_repaintsFrom = 0;
    QElapsedTimer m_clock;
};

// Follows one test's events into its figures; `ended` once its list is over.
struct TestMarks {
    explicit TestMarks(FrameRecorder const* repaints) : download(repaints), whole(repaints) {}

    void onEvent(korvi::EventType event) {
        if (event == kDownloadRegular) {
            setProfiling(profiled);
            download.start();
            if (onRegular)
                onRegular();
        } else if (event == kDownloadEnd && download.started()) {
            download.end(figures.download);
            setProfiling(false);
        } else if (event == kListEnd) {
            whole.end(figures.whole);
            ended = true;
        }
    }

    StretchMarks download;
    StretchMarks whole;
    RoundFigures figures;
    std::function<void()> onRegular;
    // Whether the profile, if any, covers the download.
    bool profiled = false;
    bool ended = false;
};

// Once a test is over the program gives memory back a moment later: that
// must not fall in the next round.
void settle() {
    runFor(2 * kGiveBackDelayMs);
}

// The test from the speed page's start button, clicked through the X server.
std::optional<RoundFigures> windowRound(LiveWindow& live, RealPointer& pointer, bool screenshot) {
    MainWindow* const window = live.window.get();
    window->openMenuEntry(QStringLiteral("speed"));
    QPushButton* launch = nullptr;
    if (!runUntil(
            [&] {
                for (auto* button : window->findChildren<QPushButton*>(QStringLiteral("BUTTON_launch")))
                    if (button->isVisible())
                        launch = button;
                return launch != nullptr;
            },
            30000)) {
        std::fprintf(stderr, "no start button on the speed page, page %d\n", window->currentPage());
        saveScreenshot(window, QStringLiteral("speed_test_clicked_no_button"));
        return std::nullopt;
    }
    // The page's own entrance is over before the click, as a person's eye waits for it.
    runFor(1000);
    FrameRecorder repaints(window, QEvent::UpdateRequest);
    repaints.setRecording(true);
    TestMarks marks(&repaints);
    marks.profiled = true;
    if (screenshot)
        marks.onRegular = [window] {
            QTimer::singleShot(kPhaseMs / 4, Qt::PreciseTimer, window,
                               [window] { saveScreenshot(window, QStringLiteral("speed_test_clicked_download")); });
        };
    EventWatch watch(korvi::Engine::getInstance().delegate(),
                     [&marks](korvi::EventType event) { marks.onEvent(event); });
    marks.whole.start();
    if (!pointer.click(*launch)) {
        std::fprintf(stderr, "the click on the start button did not reach the window\n");
        return std::nullopt;
    }
    if (!runUntil([&] { return marks.ended && !window->controller()->testInProgress(); }, 120000) ||
        marks.figures.download.ms == 0) {
        std::fprintf(stderr, "the clicked test did not run through\n");
        return std::nullopt;
    }
    settle();
    return marks.figures;
}

// The same test given to the engine as the window gives it, the window deaf
// to it and still: on the history page, where nothing moves, its updates off.
// Hidden instead, the dial would stay blank until a restore from the minimised state.
std::optional<RoundFigures> engineRound(LiveWindow& live) {
    live.window->openMenuEntry(QStringLiteral("history"));
    runFor(1000);
    live.window->setUpdatesEnabled(false);
    std::optional<RoundFigures> figures;
    {
        TestMarks marks(nullptr);
        EventWatch watch(nullptr, [&marks](korvi::EventType event) { marks.onEvent(event); });
        auto config = preparedTestConfig(TestKinds::Speed, live.window->userValue(QStringLiteral("Protocol")),
                                         std::nullopt, testInterruptEvents());
        applyConnectionCount(*config, kConnections);
        marks.whole.start();
        korvi::Engine::getInstance().startTests({*config}, std::string(), false);
        if (runUntil([&] { return marks.ended; }, 120000) && marks.figures.download.ms > 0)
            figures = marks.figures;
        else
            std::fprintf(stderr, "the engine's test did not run through\n");
        settle();
    }
    live.window->setUpdatesEnabled(true);
    return figures;
}

void printStretch(char const* name, Stretch const& stretch) {
    std::printf("  %-10s %6lld ms  CPU %.3f s (main thread %.3f s)", name, static_cast<long long>(stretch.ms),
                stretch.cpuSeconds, stretch.mainThreadSeconds);
    if (stretch.repaints > 0)
        std::printf("  window repaints %4d (%.1f/s)", stretch.repaints,
                    stretch.ms > 0 ? stretch.repaints * 1000.0 / double(stretch.ms) : 0.0);
    std::printf("\n");
}

void printRound(char const* kind, int round, RoundFigures const& figures) {
    std::printf("round %d %s\n", round, kind);
    printStretch("download", figures.download);
    printStretch("whole test", figures.whole);
}

}  // namespace

int main(int argc, char** argv) {
    if (!enterBenchNetwork())
        return 1;
    Application app(argc, argv);
    int const rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;
    LiveWindow live;
    if (!live.open(kConnections, {.measurementMbitPerSecond = kMbitPerSecondEach}))
        return 1;
    // A download and an upload long enough to be measured, on the four connections.
    live.standIn->setWebServiceAnswer(
        "getServers",
        speedConfiguration(*live.standIn, {{"Download", kPhaseMs, kConnections}, {"Upload", kPhaseMs, kConnections}}));
    RealPointer pointer;
    if (!pointer.valid()) {
        std::fprintf(stderr, "the display offers no test extension\n");
        return 1;
    }
    runFor(1000);
    std::printf("load average before: %s", loadAverage().c_str());

    std::vector<RoundFigures> windows;
    std::vector<RoundFigures> engines;
    for (int round = 1; round <= rounds; ++round) {
        bool const engineFirst = round % 2 == 1;
        for (int turn = 0; turn < 2; ++turn) {
            bool const isEngine = (turn == 0) == engineFirst;
            auto const figures = isEngine ? engineRound(live) : windowRound(live, pointer, windows.empty());
            if (!figures)
                return 1;
            printRound(isEngine ? "engine alone" : "window, started by a click", round, *figures);
            (isEngine ? engines : windows).push_back(*figures);
            std::fflush(stdout);
        }
    }

    auto const series = [](std::vector<RoundFigures> const& all, auto field) {
        std::vector<double> values;
        for (RoundFigures const& figures : all)
            values.push_back(field(figures));
        return values;
    };
    // A window round's CPU beyond its engine round's, over its repaints, in ms.
    auto const drawingPerFrame = [&](auto stretch) {
        std::vector<double> values;
        for (std::size_t i = 0; i < windows.size(); ++i) {
            Stretch const& drawn = stretch(windows[i]);
            if (drawn.repaints > 0)
                values.push_back((drawn.cpuSeconds - stretch(engines[i]).cpuSeconds) * 1000 / drawn.repaints);
        }
        return values;
    };
    auto const download = [](RoundFigures const& f) -> Stretch const& { return f.download; };
    auto const whole = [](RoundFigures const& f) -> Stretch const& { return f.whole; };
    std::printf("over the rounds:\n");
    printFigures("CPU over the download, engine alone",
                 series(engines, [](auto const& f) { return f.download.cpuSeconds; }), "s");
    printFigures("CPU over the download, window", series(windows, [](auto const& f) { return f.download.cpuSeconds; }),
                 "s");
    printFigures("main thread over the download, engine alone",
                 series(engines, [](auto const& f) { return f.download.mainThreadSeconds; }), "s");
    printFigures("main thread over the download, window",
                 series(windows, [](auto const& f) { return f.download.mainThreadSeconds; }), "s");
    printFigures("window repaints a second, download",
                 series(windows, [](auto const& f) { return f.download.repaints * 1000.0 / double(f.download.ms); }),
                 "/s");
    printFigures("drawing a window frame, download", drawingPerFrame(download), "ms");
    printFigures("CPU over the whole test, engine alone",
                 series(engines, [](auto const& f) { return f.whole.cpuSeconds; }), "s");
    printFigures("CPU over the whole test, window", series(windows, [](auto const& f) { return f.whole.cpuSeconds; }),
                 "s");
    printFigures("drawing a window frame, whole test", drawingPerFrame(whole), "ms");
    std::vector<double> ratios;
    for (std::size_t i = 0; i < windows.size(); ++i)
        if (engines[i].whole.cpuSeconds > 0)
            ratios.push_back(windows[i].whole.cpuSeconds / engines[i].whole.cpuSeconds);
    printFigures("whole test, window / engine alone", ratios, "x");
    std::printf("load average after: %s", loadAverage().c_str());
    live.close();
    return 0;
}
