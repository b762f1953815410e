// A worker posts a queued task to a loop and waits for it, 10,000 times: the
// Qt event-loop delegate on the Qt main loop beside the engine's own default
// loop on a thread of its own, in alternating order, three rounds each.
#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "event_loop/qt_event_loop_delegate.h"
#include "runtime/event_loop/default_event_loop.h"
#include "runtime/event_loop/queued_task.h"

namespace {

constexpr int kRoundTrips = 10000;

std::vector<double> roundTrips(korvi::EventLoopDelegate& loop) {
    std::vector<double> micros;
    micros.reserve(kRoundTrips);
    auto task = korvi::QueuedTask::init([] {});
    for (int i = 0; i < kRoundTrips; ++i) {
        auto const start = std::chrono::steady_clock::now();
        task->post(loop);
        task->waitForCompletion();
        micros.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
    }
    return micros;
}

void report(char const* side, std::vector<double> micros) {
    std::ranges::sort(micros);
    std::printf("%-22s min %7.2f us  median %7.2f us  max %9.2f us\n", side, micros.front(), micros[micros.size() / 2],
                micros.back());
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    app::event_loop::QtEventLoopDelegate qtLoop;
    for (int round = 0; round < 3; ++round) {
        auto const qtFirst = round % 2 == 0;
        for (int side = 0; side < 2; ++side) {
            if ((side == 0) == qtFirst) {
                std::vector<double> micros;
                std::thread worker([&] {
                    micros = roundTrips(qtLoop);
                    QTimer::singleShot(0, &application, &QCoreApplication::quit);
                });
                application.exec();
                worker.join();
                report("Qt delegate", std::move(micros));
            } else {
                korvi::DefaultEventLoop defaultLoop;
                std::thread runner([&] { defaultLoop.run(); });
                report("default loop", roundTrips(defaultLoop.delegate()));
                defaultLoop.stop();
                runner.join();
            }
        }
    }
    return 0;
}
