#pragma once

#include "step_manager/bound_step.h"

namespace korvi::step_manager {

// A step that runs to its own end whatever happens meanwhile; without a start
// event a visit is not announced at all. Engine thread only.
template <StepType kType, TestPhase kPhase, events::EventPosition kStart = kNoEvent,
          events::EventPosition kFreeze = kNoEvent>
class PlainStep : public BoundStep {
public:
    static constexpr StepType kStepType = kType;

    using BoundStep::BoundStep;

    StepType stepType() const override { return kType; }

    Task<StepResult> run(Timer* watchdog) override {
        beginVisit(kPhase);
        if constexpr (kStart != kNoEvent)
            announce(kStart);
        auto result = co_await execute(watchdog);
        co_return result;
    }

    void onFreeze() override {
        if constexpr (kFreeze != kNoEvent)
            publish(kFreeze);
    }
};

}  // namespace korvi::step_manager
