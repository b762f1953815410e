#pragma once

#include <chrono>

#include "runtime/async/task.h"
#include "step_manager/interruptible_step.h"
#include "test_manager/speed/statistics/collect_tcp_stats.h"

namespace korvi::speed::statistics {

using step_manager::StepResult;
using step_manager::StepType;

// The events of one transfer phase's statistics step.
struct TransferStatsEvents {
    events::EventPosition ready;
    events::EventPosition connectionLost;
};

// The statistics step of a transfer phase, after its measuring step: the
// connection-lost event when nothing was transferred, the servers' TCP
// statistics within `timeLimit` when allowed and the phase's id was echoed,
// then the ready event; it always names `next`. Engine thread only.
async::Task<StepResult> runTransferStats(step_manager::BoundStep* step, TransferPhase phase, TransferStatsEvents events,
                                         StepType next, std::chrono::milliseconds timeLimit, Timer* watchdog);

template <StepType kType, TransferPhase kPhase, events::EventPosition kStart, events::EventPosition kReady,
          events::EventPosition kFreeze, events::EventPosition kConnectionLost, StepType kNext>
class TransferStatsStep
    : public step_manager::InterruptibleStep<kType, step_manager::TestPhase::Speed, kStart, kFreeze> {
    using Base = step_manager::InterruptibleStep<kType, step_manager::TestPhase::Speed, kStart, kFreeze>;

public:
    // Bounds the whole collection, however many servers there are.
    static constexpr std::chrono::milliseconds kTcpStatsTimeLimit{8000};

    using Base::Base;

    async::Task<StepResult> execute(Timer* watchdog) override {
        return runTransferStats(this, kPhase, {kReady, kConnectionLost}, kNext, kTcpStatsTimeLimit, watchdog);
    }
};

}  // namespace korvi::speed::statistics
