// Frame time of the speed page's dial under load. The real window, its engine
// on the Qt loop, runs a speed test of eight download connections against the
// stand-in on loopback, which paces each connection's download so that all
// eight together carry 400 Mbit/s. For 5 s of the download's regular period,
// the dial's paints and the window's repaints are recorded: the interval since
// the one before and the time each took. Beside it, in the same run, the same
// page animates through the same samples, replayed at the times they came,
// with no test running. Rounds alternate live and replayed, the order swapped
// each round; a last live round runs unpaced. Each round also gives the
// process's CPU time over the recording: live, the engine's and the window's;
// replayed, the window's alone; their difference stands for the engine alone;
// and how many widgets a repaint of the window drew, on average, and which
// (each painted in a tenth of the repaints or more, with the pixels it
// painted a repaint); over the rounds, the
// replayed CPU time a window frame. A replayed round also gives each thread's
// CPU time, by name, over its recording.
// With KORVI_SCREENSHOTS_DIR set, the first live round saves the window as the
// screen shows it halfway through the recording, as speed_page_live_download.png.
// With KORVI_PERF_CONTROL naming the control fifo of a `perf record -D -1
// --control fifo:<fifo>` of this process, the profile covers the replayed
// rounds' recordings alone.
//   korvi_dial_frame_bench [rounds, default 3]
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "../web_service/bench/bench_environment.h"
#include "api/engine.h"
#include "base/allocator_arenas.h"
#include "bench_figures.h"
#include "engine_event_tap.h"
#include "frame_recorder.h"
#include "live_window_setup.h"
#include "pages/live/speed_page_form.h"
#include "perf_control.h"
#include "process_cpu.h"
#include "widgets/gradient_gauge.h"
#include "window/application.h"

namespace {

constexpr int kConnections = 8;
constexpr int kRecordMs = 5000;
// The download lasts long enough for the recording to fit in its regular period.
constexpr int kDownloadMs = 8000;
// 400 Mbit/s over the eight connections.
constexpr std::uint64_t kBytesPerSecondEach = 400'000'000 / 8 / kConnections;

constexpr auto kDownloadConnect = korvi::EventType::KorviEventTestSpeedDownloadConnect;
constexpr auto kDownloadRegular = korvi::EventType::KorviEventTestSpeedDownloadRegularPeriod;
constexpr auto kDownloadSample = korvi::EventType::KorviEventTestSpeedDownloadNewSample;
constexpr auto kDownloadEnd = korvi::EventType::KorviEventTestSpeedDownloadStatsReady;

// The download's samples as the dial got them: when each came (from the
// download's connect) and how many the engine held then.
struct Recorded {
    struct Step {
        qint64 atMs;
        std::size_t count;
    };
    std::vector<Step> steps;
    qint64 regularAtMs = -1;
    std::vector<korvi::TestBitrateSample> samples;
};

struct RoundFigures {
    FrameFigures dial;
    FrameFigures window;
    double cpuSeconds = 0;
    double paintsPerFrame = 0;
    std::map<std::string, int> paintsByWidget;
    std::map<std::string, qint64> pixelsByWidget;
    std::map<std::string, double> cpuSecondsByThread;
};

double paintsPerFrame(PaintTally const& tally, FrameFigures const& window) {
    return window.frames > 0 ? double(tally.paints()) / double(window.frames) : 0;
}

std::vector<korvi::TestBitrateSample> downloadSamples() {
    std::vector<korvi::TestBitrateSample> copies;
    auto const test = korvi::Engine::getInstance().test();
    auto const speed = test ? test->speed() : std::nullopt;
    auto const download = speed ? speed->download() : std::nullopt;
    if (download)
        for (auto const& sample : download->samples())
            copies.push_back(sample.copy());
    return copies;
}

std::size_t downloadSampleCount() {
    auto const test = korvi::Engine::getInstance().test();
    auto const speed = test ? test->speed() : std::nullopt;
    auto const download = speed ? speed->download() : std::nullopt;
    return download ? download->samples().size() : 0;
}

PageSpeedTest* speedPage() {
    return PageRegistry::find<PageSpeedTest>(RegistryEntry::PageSpeedTest);
}

QWidget* dialOf(PageSpeedTest* page) {
    return page ? page->form().GRAPH_gradient : nullptr;
}

// A speed test from the side menu; the samples it showed go to `recorded`; a
// screenshot named `screenshot`, unless empty, is taken halfway through the recording.
std::optional<RoundFigures> liveRound(LiveWindow& live, Recorded& recorded, QString const& screenshot = {}) {
    recorded = {};
    QElapsedTimer clock;
    std::unique_ptr<FrameRecorder> dial;
    std::unique_ptr<FrameRecorder> window;
    PaintTally paints(live.window.get());
    bool recordingDone = false;
    double cpuFrom = 0;
    double cpuUsed = 0;
    auto const stopRecording = [&] {
        dial->setRecording(false);
        window->setRecording(false);
        paints.setRecording(false);
        cpuUsed = cpuSeconds() - cpuFrom;
        recordingDone = true;
    };
    EngineEventTap tap([&](korvi::EventType event) {
        if (event == kDownloadConnect) {
            clock.start();
        } else if (event == kDownloadSample && clock.isValid()) {
            recorded.steps.push_back({clock.elapsed(), downloadSampleCount()});
        } else if (event == kDownloadRegular && clock.isValid() && dial) {
            recorded.regularAtMs = clock.elapsed();
            dial->setRecording(true);
            window->setRecording(true);
            paints.setRecording(true);
            cpuFrom = cpuSeconds();
            QTimer::singleShot(kRecordMs, Qt::PreciseTimer, live.window.get(), stopRecording);
            if (!screenshot.isEmpty())
                QTimer::singleShot(kRecordMs / 2, Qt::PreciseTimer, live.window.get(),
                                   [&live, screenshot] { saveScreenshot(live.window.get(), screenshot); });
        } else if (event == kDownloadEnd) {
            recorded.samples = downloadSamples();
        }
    });
    if (!live.startFromMenu(QStringLiteral("speed"))) {
        std::fprintf(stderr, "the speed test did not start\n");
        return std::nullopt;
    }
    QWidget* const gauge = dialOf(speedPage());
    if (!gauge) {
        std::fprintf(stderr, "no dial on the speed page\n");
        return std::nullopt;
    }
    dial = std::make_unique<FrameRecorder>(gauge, QEvent::Paint);
    window = std::make_unique<FrameRecorder>(live.window.get(), QEvent::UpdateRequest);
    if (!live.waitForTestEnd(120000) || !recordingDone || recorded.samples.empty()) {
        std::fprintf(stderr, "the test did not run its download through\n");
        return std::nullopt;
    }
    // What the program gives back once a test is over runs a moment after its
    // end: it would fall in the next round's recording, a replay's alone.
    runFor(2 * kGiveBackDelayMs);
    FrameFigures const windowFigures = frameFigures(*window);
    return RoundFigures{
        frameFigures(*dial),     windowFigures,           cpuUsed, paintsPerFrame(paints, windowFigures),
        paints.paintsByWidget(), paints.pixelsByWidget(), {}};
}

// The same page, no test running, fed the recorded samples at the times they came.
std::optional<RoundFigures> replayedRound(LiveWindow& live, Recorded const& recorded) {
    if (recorded.steps.empty())
        return std::nullopt;
    live.window->openMenuEntry(QStringLiteral("speed"));
    PageSpeedTest* const page = speedPage();
    QWidget* const gauge = dialOf(page);
    QWidget* const testZone = page ? page->form().ZONE_test : nullptr;
    if (!gauge || !testZone) {
        std::fprintf(stderr, "no dial on the speed page\n");
        return std::nullopt;
    }
    FrameRecorder dial(gauge, QEvent::Paint);
    FrameRecorder window(live.window.get(), QEvent::UpdateRequest);
    PaintTally paints(live.window.get());
    // As the start button and the download's connect leave the page.
    testZone->show();
    page->startPhase(QStringLiteral("down"));
    page->setIdle(false);
    page->transferConnect(kDownloadMs, QStringLiteral("download"));
    QString const phase = live.window->text("DataReception");
    for (Recorded::Step const& step : recorded.steps) {
        std::vector<korvi::TestBitrateSample> const shown(recorded.samples.begin(),
                                                          recorded.samples.begin() +
                                                              qsizetype(std::min(step.count, recorded.samples.size())));
        QTimer::singleShot(int(step.atMs), Qt::PreciseTimer, page, [page, shown, phase] {
            page->setPhaseText(phase);
            page->bitrateNewSample(shown);
        });
    }
    double cpuFrom = 0;
    double cpuUsed = 0;
    std::map<std::string, double> threadsFrom;
    std::map<std::string, double> threadsUsed;
    QTimer::singleShot(int(recorded.regularAtMs), Qt::PreciseTimer, page, [&] {
        setProfiling(true);
        dial.setRecording(true);
        window.setRecording(true);
        paints.setRecording(true);
        cpuFrom = cpuSeconds();
        threadsFrom = cpuSecondsByThread();
    });
    QTimer::singleShot(int(recorded.regularAtMs) + kRecordMs, Qt::PreciseTimer, page, [&] {
        dial.setRecording(false);
        window.setRecording(false);
        paints.setRecording(false);
        cpuUsed = cpuSeconds() - cpuFrom;
        threadsUsed = cpuSecondsByThreadSince(threadsFrom);
        setProfiling(false);
    });
    runFor(int(std::max(recorded.steps.back().atMs, recorded.regularAtMs + kRecordMs)) + 500);
    page->setIdle(true);
    FrameFigures const windowFigures = frameFigures(window);
    return RoundFigures{
        frameFigures(dial),      windowFigures,           cpuUsed,    paintsPerFrame(paints, windowFigures),
        paints.paintsByWidget(), paints.pixelsByWidget(), threadsUsed};
}

void setPacing(korvi::testbed::TestbedProcess& standIn, bool paced) {
    using namespace korvi::testbed;
    for (std::string_view const server : {kMeasureHttp1, kMeasureHttp2}) {
        standIn.clearMeasurementFaults(server);
        if (paced)
            standIn.setMeasurementFault(server, Fault{.path = "/download", .bytesPerSecond = kBytesPerSecondEach});
    }
}

void printRound(char const* kind, int round, RoundFigures const& figures) {
    std::printf("round %d %s\n", round, kind);
    printFrameFigures("  dial", figures.dial);
    printFrameFigures("  window", figures.window);
    std::printf("  CPU over the %d ms recorded: %.3f s\n", kRecordMs, figures.cpuSeconds);
    std::printf("  widget paints per window repaint: %.2f\n", figures.paintsPerFrame);
    printPaintsByWidget(figures.paintsByWidget, figures.window.frames, "a repaint", figures.pixelsByWidget);
    // The threads that took a millisecond or more, by name.
    for (auto const& [thread, seconds] : figures.cpuSecondsByThread)
        if (seconds >= 0.001)
            std::printf("    thread %-41s %6.3f s\n", thread.c_str(), seconds);
}

}  // namespace

int main(int argc, char** argv) {
    if (!enterBenchNetwork())
        return 1;
    Application app(argc, argv);
    int const rounds = argc > 1 ? std::max(3, std::atoi(argv[1])) : 3;
    LiveWindow live;
    if (!live.open(kConnections))
        return 1;
    // A long download of eight connections.
    live.standIn->setWebServiceAnswer(
        "getServers", speedConfiguration(*live.standIn, {{"Download", kDownloadMs, kConnections}, {"Upload", 1000}}));
    runFor(1000);
    std::printf("load average before: %s", loadAverage().c_str());

    std::vector<RoundFigures> lives;
    std::vector<RoundFigures> replays;
    Recorded recorded;
    setPacing(*live.standIn, true);
    for (int round = 1; round <= rounds; ++round) {
        // The first round has no samples to replay yet: live first, then the order swaps.
        bool const liveFirst = round % 2 == 1;
        for (int turn = 0; turn < 2; ++turn) {
            bool const isLive = (turn == 0) == liveFirst;
            auto const figures = isLive
                ? liveRound(live, recorded, round == 1 ? QStringLiteral("speed_page_live_download") : QString())
                : replayedRound(live, recorded);
            if (!figures)
                return 1;
            printRound(isLive ? "live, paced to 400 Mbit/s" : "replayed, no test", round, *figures);
            (isLive ? lives : replays).push_back(*figures);
            std::fflush(stdout);
        }
    }
    setPacing(*live.standIn, false);
    Recorded unpacedSamples;
    if (auto const unpaced = liveRound(live, unpacedSamples))
        printRound("live, unpaced", rounds + 1, *unpaced);

    auto const series = [](std::vector<RoundFigures> const& all, auto field) {
        std::vector<double> values;
        for (RoundFigures const& figures : all)
            values.push_back(field(figures));
        return values;
    };
    std::printf("over the rounds (p99 of each round):\n");
    printFigures("dial interval p99, live", series(lives, [](auto const& f) { return f.dial.intervalP99; }), "ms");
    printFigures("dial interval p99, replayed", series(replays, [](auto const& f) { return f.dial.intervalP99; }),
                 "ms");
    printFigures("window interval p99, live", series(lives, [](auto const& f) { return f.window.intervalP99; }), "ms");
    printFigures("window interval p99, replayed", series(replays, [](auto const& f) { return f.window.intervalP99; }),
                 "ms");
    printFigures("dial paint p99, live", series(lives, [](auto const& f) { return f.dial.paintP99; }), "ms");
    printFigures("dial paint p99, replayed", series(replays, [](auto const& f) { return f.dial.paintP99; }), "ms");
    printFigures("window paint p99, live", series(lives, [](auto const& f) { return f.window.paintP99; }), "ms");
    printFigures("window paint p99, replayed", series(replays, [](auto const& f) { return f.window.paintP99; }), "ms");
    std::vector<double> ratios;
    for (std::size_t i = 0; i < std::min(lives.size(), replays.size()); ++i)
        if (replays[i].window.intervalP99 > 0)
            ratios.push_back(lives[i].window.intervalP99 / replays[i].window.intervalP99);
    printFigures("window interval p99 live/replayed", ratios, "x");
    printFigures("frames per second, dial, live",
                 series(lives, [](auto const& f) { return double(f.dial.frames) * 1000 / kRecordMs; }), "/s");
    printFigures("frames per second, window, live",
                 series(lives, [](auto const& f) { return double(f.window.frames) * 1000 / kRecordMs; }), "/s");
    printFigures("widget paints a repaint, live", series(lives, [](auto const& f) { return f.paintsPerFrame; }), "");
    printFigures("widget paints a repaint, replayed", series(replays, [](auto const& f) { return f.paintsPerFrame; }),
                 "");
    printFigures("CPU, live (engine and window)", series(lives, [](auto const& f) { return f.cpuSeconds; }), "s");
    printFigures("CPU, replayed (window alone)", series(replays, [](auto const& f) { return f.cpuSeconds; }), "s");
    // The page's drawing alone, spread over the frames it drew.
    printFigures(
        "CPU a window frame, replayed",
        series(replays,
               [](auto const& f) { return f.window.frames ? f.cpuSeconds * 1000 / double(f.window.frames) : 0.0; }),
        "ms");
    std::vector<double> overEngine;
    for (std::size_t i = 0; i < std::min(lives.size(), replays.size()); ++i)
        if (lives[i].cpuSeconds > replays[i].cpuSeconds)
            overEngine.push_back(lives[i].cpuSeconds / (lives[i].cpuSeconds - replays[i].cpuSeconds));
    printFigures("live CPU / (live - replayed)", overEngine, "x");
    std::printf("load average after: %s", loadAverage().c_str());
    live.close();
    return 0;
}
