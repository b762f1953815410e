#pragma once

#include <chrono>
#include <optional>

#include "runtime/async/sleep_context.h"
#include "step_manager/interruptible_step.h"

namespace korvi::step_manager {

// The answer of a pause that ended for this reason: the configured next when
// it ran out, 0 when cancelled; any other reason publishes the error event and
// closes the test.
StepResult pauseResult(BoundStep& step, std::optional<ResumeReason> reason, events::EventPosition error);

// A short rest between two measurements. Engine thread only.
template <StepType kType, TestPhase kPhase, events::EventPosition kStart, events::EventPosition kFreeze,
          events::EventPosition kError>
class PauseStep : public InterruptibleStep<kType, kPhase, kStart, kFreeze> {
public:
    static constexpr std::chrono::milliseconds kPause{500};

    using InterruptibleStep<kType, kPhase, kStart, kFreeze>::InterruptibleStep;

    Task<StepResult> process() override {
        async::SleepContext sleep(kPause, this);
        auto reason = co_await sleep;
        co_return pauseResult(*this, reason, kError);
    }
};

}  // namespace korvi::step_manager
