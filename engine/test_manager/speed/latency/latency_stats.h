#pragma once

#include <cstdint>

#include "model/test/speed_models.h"

namespace korvi::speed::latency {

// Fills the latency record's average, minimum, median and jitter, and the first
// server's average, minimum and jitter, from the measured samples only (status
// ok); timed-out samples count for nothing. Without a measured sample the
// average is the sample time-out, or 0 when the phase was interrupted, and
// nothing else changes. Engine thread only.
void computeLatencyStats(model::TestSpeedLatencyModel& latency, std::uint16_t samplesTimeoutMs, bool interrupted);

}  // namespace korvi::speed::latency
