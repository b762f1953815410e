#pragma once

#include <concepts>
#include <string_view>

#include <spdlog/logger.h>

namespace korvi::util {

// A duration the web service sets, in milliseconds, held to what a test may wait: no
// value it sends (a negative one reads as a huge unsigned one) may make a test
// unbounded. A value over the ceiling is logged, never quietly used, and replaced by it.
template <std::unsigned_integral T>
T serviceDuration(spdlog::logger& log, std::string_view name, T valueMs, T ceilingMs) {
    if (valueMs <= ceilingMs)
        return valueMs;
    log.warn("the service's {} of {} ms is held to {} ms", name, valueMs, ceilingMs);
    return ceilingMs;
}

}  // namespace korvi::util
