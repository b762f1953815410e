#pragma once

#include <chrono>
#include <cstdint>

namespace korvi::web_service {

// How long a renewal schedule sleeps before its first run: until safetyInterval seconds
// before expiry. A token already inside that window renews at once; timers take the
// delay as unsigned milliseconds, so a negative one would wrap into a near-endless sleep.
std::chrono::milliseconds renewalDelay(std::int64_t expirationTime, std::int64_t safetyInterval, std::int64_t now);

// The spacing of renewal retries, and the least wait before a renewal that follows
// another: never under a second, so a service that answers a retry interval of 0, or
// a token already inside its window, cannot make the engine ask without pause.
std::chrono::milliseconds retryPeriod(std::int64_t retryInterval);

}  // namespace korvi::web_service
