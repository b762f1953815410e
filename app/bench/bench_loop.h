// Running the program's loop in a benchmark until something happens.
#pragma once

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTimer>
#include <functional>

// Runs the loop for that long. No timer of the benchmark's own wakes it
// meanwhile, so that the benchmark's CPU time is the program's.
inline void runFor(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the loop until `done`, at most `boundMs`; whether it came. `done` is
// asked each time the loop is about to wait for more: what it waits for comes
// through the loop, and the loop is woken for nothing else.
inline bool runUntil(std::function<bool()> const& done, int boundMs) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer::singleShot(boundMs, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    QMetaObject::Connection const asking =
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, &loop, [&] {
            if (done())
                loop.quit();
        });
    loop.exec();
    QObject::disconnect(asking);
    return done();
}
