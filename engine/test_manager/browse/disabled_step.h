#pragma once

#include <chrono>

#include "runtime/async/sleep_context.h"
#include "runtime/event_loop/timer.h"
#include "step_manager/interruptible_step.h"

namespace korvi::browse {

// Stands in for a test part that the web service has disabled: it waits a while
// without a watchdog, then marks its part disabled. Engine thread only.
template <step_manager::StepType kType, step_manager::TestPhase kPhase>
class DisabledStep
    : public step_manager::InterruptibleStep<kType, kPhase, events::EventPosition::KorviEventTestDisabled,
                                             events::EventPosition::KorviEventTestDisabledFreeze> {
    using Base = step_manager::InterruptibleStep<kType, kPhase, events::EventPosition::KorviEventTestDisabled,
                                                 events::EventPosition::KorviEventTestDisabledFreeze>;

public:
    DisabledStep(step_manager::StepManager& owner, step_manager::StepType next, events::EventBus& bus,
                 model::EngineSettings& engine, step_manager::StepContext& context, std::chrono::milliseconds wait)
        : Base(owner, next, bus, engine, context), m_wait(wait) {}

    step_manager::Task<step_manager::StepResult> execute(Timer* watchdog) override {
        if (watchdog)
            watchdog->stop();
        async::SleepContext sleep(m_wait, this);
        auto const reason = co_await sleep;
        if (reason != step_manager::ResumeReason::Finished) {
            this->publish(events::EventPosition::KorviEventTestDisabledError);
            co_return step_manager::StepResult{step_manager::kTestEndStepType};
        }
        this->publish(events::EventPosition::KorviEventTestDisabledTimeElapsed);
        markDisabled();
        co_return step_manager::StepResult{this->configuredNext()};
    }

protected:
    // Gives the running test's part the disabled status.
    virtual void markDisabled() = 0;

private:
    std::chrono::milliseconds m_wait;
};

}  // namespace korvi::browse
