// The engine's start against the stand-in on loopback, from startEngine to the
// start event reaching the host, twenty times a side: through the Qt
// event-loop delegate on the Qt main loop, beside the engine's own default
// loop on the same thread, in alternating order, three rounds each. The
// engine is started and stopped once first, so every measured start is warm;
// the stops are outside the measured time. Every host the engine is given is
// a loopback address; run it in a private network namespace all the same
// (unshare -rn, loopback up), so that nothing else can be reached.
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "api/delegate.h"
#include "api/engine.h"
#include "event_loop/qt_event_loop_delegate.h"
#include "runtime/event_loop/default_event_loop.h"
#include "runtime/event_loop/timer.h"
#include "testbed/fixture/testbed_process.h"

namespace {

constexpr int kStarts = 20;
constexpr auto kDeadline = std::chrono::seconds(20);

std::unique_ptr<korvi::testbed::TestbedProcess> startBed() {
    auto started = korvi::testbed::TestbedProcess::start();
    if (!started)
        std::abort();
    (*started)->trustCa();
    (*started)->setEngineSettings();
    return std::move(*started);
}

class CountingDelegate final : public korvi::Delegate {
public:
    korvi::ViewContainer* browseViewContainer(std::uint32_t, std::uint32_t) override { return nullptr; }
    korvi::ViewContainer* streamViewContainer(std::uint32_t, std::uint32_t) override { return nullptr; }
    void onEvent(korvi::EventType code) override {
        if (code == korvi::EventType::KorviEventEngineStart)
            ++starts;
        if (code == korvi::EventType::KorviEventEngineStop)
            ++stops;
    }

    int starts = 0;
    int stops = 0;
};

// How a side runs its loop until a condition holds; false when the deadline passed first.
using RunUntil = std::function<bool(std::function<bool()> const&)>;

bool runQtUntil(std::function<bool()> const& done) {
    QDeadlineTimer guard(std::chrono::duration_cast<std::chrono::milliseconds>(kDeadline));
    // Wakes the loop now and then, so that the stand-in's progress is seen.
    QTimer ticker;
    ticker.start(10);
    while (!done() && !guard.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    return done();
}

bool runDefaultUntil(korvi::DefaultEventLoop& loop, std::function<bool()> const& done) {
    QDeadlineTimer guard(std::chrono::duration_cast<std::chrono::milliseconds>(kDeadline));
    // Armed on the loop the engine made current, which is this one.
    korvi::Timer ticker(std::chrono::milliseconds(10), false);
    ticker.start();
    while (!done() && !guard.hasExpired())
        loop.runOnce();
    return done();
}

// The milliseconds of each warm start on `loop`; empty when a start or stop failed.
std::vector<double> timedStarts(korvi::Engine& engine, CountingDelegate& host, korvi::EventLoopDelegate& loop,
                                RunUntil const& runUntil) {
    std::vector<double> millis;
    for (int start = 0; start <= kStarts; ++start) {
        int const starts = host.starts;
        int const stops = host.stops;
        auto const begin = std::chrono::steady_clock::now();
        engine.startEngine("2.3.4", "2.3", loop);
        if (!runUntil([&] { return host.starts > starts; }))
            return {};
        auto const took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begin);
        if (start > 0)
            millis.push_back(took.count());
        engine.stopEngine();
        if (!runUntil([&] { return host.stops > stops; }))
            return {};
    }
    return millis;
}

void report(char const* side, std::vector<double> millis) {
    if (millis.empty()) {
        std::printf("%-22s the engine did not start or stop\n", side);
        return;
    }
    std::ranges::sort(millis);
    std::printf("%-22s min %8.2f ms  median %8.2f ms  max %8.2f ms\n", side, millis.front(), millis[millis.size() / 2],
                millis.back());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    auto const bed = startBed();
    QTemporaryDir storage;
    CountingDelegate host;
    auto& engine = korvi::Engine::getInstance();
    engine.setUser("bench", "secret");
    engine.setDelegate(&host);
    engine.setPersistentStoragePath(QFile::encodeName(storage.filePath("engine.db")).toStdString());
    app::event_loop::QtEventLoopDelegate qtLoop;
    for (int round = 0; round < 3; ++round) {
        bool const qtFirst = round % 2 == 0;
        for (int side = 0; side < 2; ++side) {
            if ((side == 0) == qtFirst) {
                report("Qt delegate", timedStarts(engine, host, qtLoop, runQtUntil));
            } else {
                korvi::DefaultEventLoop loop;
                report("default loop", timedStarts(engine, host, loop.delegate(), [&](auto const& done) {
                           return runDefaultUntil(loop, done);
                       }));
            }
        }
    }
    engine.setDelegate(nullptr);
    return 0;
}
