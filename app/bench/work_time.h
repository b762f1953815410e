#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

// The wall-clock time of `work` and of the events it posted, in milliseconds.
inline double elapsedMs(std::function<void()> const& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    QCoreApplication::processEvents();
    return double(timer.nsecsElapsed()) / 1e6;
}
