#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "step_manager/interruptible_step.h"
#include "test_manager/stream/fetch/stream_run_state.h"
#include "test_manager/stream/readers/error.h"
#include "test_manager/stream/readers/resolution_stream.h"

namespace korvi::stream {

using step_manager::StepResult;
using step_manager::StepType;
using step_manager::Task;

// What the injected scripts' last result gives: the page's log, and the stream list
// or why there is none. The log is kept whenever the text was a JSON object.
struct InjectionResult {
    std::optional<std::string> jsLog;
    Result<ResolutionStreams> streams;
};

InjectionResult parseInjectionResult(std::string_view text);

// Lists the video's streams by running the configured scripts in its page in the
// headless browser, in place of the web service's getStreams. Engine thread only.
class BrowserStreamFetchStep final
    : public step_manager::InterruptibleStep<30, step_manager::TestPhase::Stream,
                                             events::EventPosition::KorviEventTestStreamFetch,
                                             events::EventPosition::KorviEventTestStreamFetchFreeze> {
public:
    BrowserStreamFetchStep(step_manager::StepManager& owner, StepType next, events::EventBus& bus,
                           model::EngineSettings& engine, step_manager::StepContext& context, StreamRunState& run);

    std::chrono::milliseconds freezeTimeout() const override;
    Task<StepResult> process() override;

private:
    StreamRunState& m_run;
};

}  // namespace korvi::stream
