#pragma once

#include "runtime/events/event_position.h"
#include "step_manager/interruptible_step.h"

namespace korvi::speed::latency {

// The latency phase: measures the first server's round-trip time with a
// worker thread of its own, then computes the phase's statistics; names the
// latency statistics step when every sample was made, the test's end
// otherwise. Engine thread only.
class LatencyStartSampleStep final
    : public step_manager::InterruptibleStep<12, step_manager::TestPhase::Speed,
                                             events::EventPosition::KorviEventTestSpeedLatencyStartSample,
                                             events::EventPosition::KorviEventTestSpeedLatencyStartSampleFreeze> {
public:
    using InterruptibleStep::InterruptibleStep;

    async::Task<step_manager::StepResult> execute(Timer* watchdog) override;
};

}  // namespace korvi::speed::latency
