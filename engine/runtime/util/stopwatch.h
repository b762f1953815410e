#pragma once

#include <chrono>
#include <cstdint>

namespace korvi::util {

// The start of a stopwatch on the steady clock, held by the caller.
using StopwatchStart = std::chrono::time_point<std::chrono::steady_clock, std::chrono::nanoseconds>;

// Starts or restarts the stopwatch.
inline void steadyNow(StopwatchStart& start) {
    start = std::chrono::steady_clock::now();
}

// Time since the start, truncated toward zero.
inline std::int64_t elapsedMicroseconds(StopwatchStart const& start) {
    return (std::chrono::steady_clock::now() - start).count() / 1000;
}

inline std::int64_t elapsedMilliseconds(StopwatchStart const& start) {
    return (std::chrono::steady_clock::now() - start).count() / 1000000;
}

}  // namespace korvi::util
