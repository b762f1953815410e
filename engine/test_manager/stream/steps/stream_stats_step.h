#pragma once

#include "step_manager/interruptible_step.h"
#include "step_manager/plain_step.h"
#include "test_manager/stream/fetch/stream_run_state.h"

namespace korvi::stream {

using async::AsyncContext;
using async::ResumeReason;
using async::Task;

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
    StreamResolutionSetupStep(step_manager::StepManager& owner, step_manager::StepType next, events::EventBus& bus,
                              model::EngineSettings& engine, step_manager::StepContext& context, StreamRunState& run);

    Task<step_manager::StepResult> process() override;

private:
    StreamRunState& m_run;
};

}  // namespace korvi::stream
