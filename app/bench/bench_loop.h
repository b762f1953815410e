// Running the program's loop in a benchmark until something happens.
#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <functional>

// Runs the loop until `done`, at most `boundMs`, deleting what was left for
// deletion as it goes; whether it came.
inline bool runUntil(std::function<bool()> const& done, int boundMs) {
    QElapsedTimer timer;
    timer.start();
    // The loop sleeps until something comes, so that the benchmark's own CPU
    // time is the program's; this timer wakes it to look at the bound.
    QTimer wake;
    wake.start(20);
    while (!done() && timer.elapsed() < boundMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return done();
}

// Runs the loop for that long.
inline void runFor(int ms) {
    runUntil([] { return false; }, ms);
}
