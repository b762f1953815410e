#pragma once

#include "model/test/speed_models.h"

namespace korvi::speed::latency {

// Fills the latency record's average, minimum, median and jitter, and the first
// server's average, minimum and jitter, from the measured samples only (status
// ok); timed-out samples count for nothing. Without a measured sample nothing
// changes: a time-out is no measure of the round trip. Engine thread only.
void computeLatencyStats(model::TestSpeedLatencyModel& latency);

}  // namespace korvi::speed::latency
