#include "step_manager/next_test_countdown.h"

#include <algorithm>
#include <limits>

namespace korvi::step_manager {

SystemTime nextTestDeadline(SystemTime now, SystemTime testStart, std::uint32_t idleTimeBeforeNextTestMs,
                            std::uint32_t minTimeBetweenTestsStartsMs) {
    using std::chrono::milliseconds;
    return std::max(now + milliseconds(idleTimeBeforeNextTestMs),
                    testStart + milliseconds(minTimeBetweenTestsStartsMs));
}

std::int32_t remainingMs(SystemTime deadline, SystemTime now) {
    // duration_cast truncates toward zero. A system clock set far back cannot
    // make the count leave 32 bits.
    auto const left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    using Limits = std::numeric_limits<std::int32_t>;
    return static_cast<std::int32_t>(std::clamp<decltype(left)>(left, Limits::min(), Limits::max()));
}

}  // namespace korvi::step_manager
