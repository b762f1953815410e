#pragma once

#include <optional>
#include <utility>

#include "step_manager/bound_step.h"

namespace korvi::step_manager {

// A step that an interruption cuts short: every wait below it ends at once
// with cancelled, then and in every later visit, and the visit continues with
// the test's end. Engine thread only.
template <StepType kType, TestPhase kPhase, events::EventPosition kStart, events::EventPosition kFreeze = kNoEvent>
class InterruptibleStep : public BoundStep {
public:
    static constexpr StepType kStepType = kType;

    using BoundStep::BoundStep;

    // Asks no parent: only the step's own interruption refuses new waits.
    std::optional<ResumeReason> pendingResumeReason() const override {
        if (m_interrupted)
            return ResumeReason::Cancelled;
        return std::nullopt;
    }

    StepType stepType() const override { return kType; }

    Task<StepResult> run(Timer* watchdog) override {
        auto visit = runVisit(watchdog);
        auto result = co_await std::move(visit);
        if (m_interrupted)
            co_return StepResult{kTestEndStepType};
        co_return result;
    }

    void interrupt() override {
        m_interrupted = true;
        announceInterruption(kStart);
        resume(ResumeReason::Cancelled);
    }

    void onFreeze() override {
        if constexpr (kFreeze != kNoEvent)
            publish(kFreeze);
    }

    bool isInterrupted() const { return m_interrupted; }

private:
    Task<StepResult> runVisit(Timer* watchdog) {
        beginVisit(kPhase);
        announce(kStart);
        auto result = co_await execute(watchdog);
        co_return result;
    }

    bool m_interrupted = false;
};

}  // namespace korvi::step_manager
