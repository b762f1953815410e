// Turns a profile on and off around what a benchmark measures.
#pragma once

#include <QByteArray>
#include <cstdio>

// Turns the profile of a `perf record -D -1 --control fifo:<path>` of this
// process on or off, the path named by KORVI_PERF_CONTROL; without it, nothing.
inline void setProfiling(bool on) {
    static QByteArray const control = qgetenv("KORVI_PERF_CONTROL");
    if (control.isEmpty())
        return;
    if (std::FILE* fifo = std::fopen(control.constData(), "w")) {
        std::fputs(on ? "enable\n" : "disable\n", fifo);
        std::fclose(fifo);
    }
}
