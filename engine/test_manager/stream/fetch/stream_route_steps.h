#pragma once

#include "step_manager/interruptible_step.h"
#include "step_manager/plain_step.h"
#include "test_manager/stream/fetch/stream_run_state.h"
#include "test_manager/stream/fetch/stream_source.h"

namespace korvi::stream {

using step_manager::StepResult;
using step_manager::StepType;
using step_manager::Task;

inline constexpr StepType kStreamFetchStepType = 26;
inline constexpr StepType kStreamFetchMpdStepType = 28;
inline constexpr StepType kStreamAnalyzeMpdStepType = 29;
inline constexpr StepType kBrowserStreamFetchStepType = 30;
inline constexpr StepType kStreamResolutionSetupStepType = 31;
inline constexpr StepType kStreamSetConfigStepType = 32;
inline constexpr StepType kWebStreamStepType = 33;

// How the streams of the video are obtained, first match wins: a plain URL is
// played as it is, browser mode plays in a page, the browser fetch mode fetches
// through a page, anything else asks the web service.
[[nodiscard]] StepType selectStreamFetch(StreamSource const& source);

// Chooses the stream fetch after the configuration; it publishes nothing and an
// interruption leaves it alone. Engine thread only.
class StreamFetchSelectStep final : public step_manager::PlainStep<25, step_manager::TestPhase::Stream> {
public:
    StreamFetchSelectStep(step_manager::StepManager& owner, StepType next, events::EventBus& bus,
                          model::EngineSettings& engine, step_manager::StepContext& context, StreamRunState& run);

    Task<StepResult> process() override;

private:
    StreamRunState& m_run;
};

// After the stream list: the DASH manifest first when the list named one, else
// straight to the resolution loop. Engine thread only.
class StreamAnalyzeStep final
    : public step_manager::InterruptibleStep<27, step_manager::TestPhase::Stream,
                                             events::EventPosition::KorviEventTestStreamAnalyze,
                                             events::EventPosition::KorviEventTestStreamAnalyzeFreeze> {
public:
    StreamAnalyzeStep(step_manager::StepManager& owner, StepType next, events::EventBus& bus,
                      model::EngineSettings& engine, step_manager::StepContext& context, StreamRunState& run);

    Task<StepResult> process() override;

private:
    StreamRunState& m_run;
};

// Closes the DASH analysis and hands the manifest's streams to the resolution loop.
// Engine thread only.
class StreamAnalyzeMpdStep final
    : public step_manager::InterruptibleStep<29, step_manager::TestPhase::Stream,
                                             events::EventPosition::KorviEventTestStreamAnalyzeMpd,
                                             events::EventPosition::KorviEventTestStreamAnalyzeMpdFreeze> {
public:
    using InterruptibleStep::InterruptibleStep;

    Task<StepResult> process() override;
};

}  // namespace korvi::stream
