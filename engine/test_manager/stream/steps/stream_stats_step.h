#pragma once

#include "step_manager/interruptible_step.h"
#include "step_manager/plain_step.h"

namespace korvi::stream {

using utils::event_loop::AsyncContext;
using utils::event_loop::ResumeReason;
using utils::event_loop::Task;

using StreamStatsStepBase = step_manager::InterruptibleStep<34, step_manager::TestPhase::Stream,
                                                            events::EventPosition::KorviEventTestStreamStats,
                                                            events::EventPosition::KorviEventTestStreamStatsFreeze>;

// Closes the stream part: OK unless already decided, then the statistics are announced.
class StreamStatsStep final : public StreamStatsStepBase {
public:
    using StreamStatsStepBase::StreamStatsStepBase;

    Task<step_manager::StepResult> process() override;
};

// Taken when no stream list could be had: every configured resolution is
// recorded as skipped and nothing is played. Not announced, not interruptible.
class StreamResolutionSetupStep final : public step_manager::PlainStep<31, step_manager::TestPhase::Stream> {
public:
    using PlainStep::PlainStep;

    Task<step_manager::StepResult> process() override;
};

}  // namespace korvi::stream
