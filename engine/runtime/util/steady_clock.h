#pragma once

#include <chrono>
#include <functional>

namespace korvi::util {

// What measuring code reads the time from: the steady clock, or one a test drives.
using SteadyClock = std::function<std::chrono::steady_clock::time_point()>;

// The real steady clock, for a caller that was given none.
inline SteadyClock steadyOr(SteadyClock clock) {
    return clock ? std::move(clock) : SteadyClock([] { return std::chrono::steady_clock::now(); });
}

}  // namespace korvi::util
