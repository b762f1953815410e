#pragma once

#include <chrono>
#include <cstdint>

namespace korvi::step_manager {

// The time between two tests of a series is measured on the system clock.
using SystemTime = std::chrono::system_clock::time_point;

// When the next test of a series may start: after the idle time that follows
// this test's end, and no earlier than the least time between two test starts.
SystemTime nextTestDeadline(SystemTime now, SystemTime testStart, std::uint32_t idleTimeBeforeNextTestMs,
                            std::uint32_t minTimeBetweenTestsStartsMs);

// Whole milliseconds left until the deadline, truncated toward zero; negative
// once the deadline has passed.
std::int32_t remainingMs(SystemTime deadline, SystemTime now);

}  // namespace korvi::step_manager
