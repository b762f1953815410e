#pragma once

#include "step_manager/interruptible_step.h"
#include "test_manager/stream/fetch/stream_run_state.h"

namespace korvi::web_service {
class WebServiceComponent;
}  // namespace korvi::web_service

namespace korvi::stream {

using step_manager::StepResult;
using step_manager::StepType;
using step_manager::Task;

// Fetches the video's page and has the web service list its streams from it; the
// list, and the DASH manifest's address when there is one, replace the run's. Every
// failure goes on with the resolution set-up and the list the configuration left.
// Engine thread only.
class StreamFetchStep final
    : public step_manager::InterruptibleStep<26, step_manager::TestPhase::Stream,
                                             events::EventPosition::KorviEventTestStreamFetch,
                                             events::EventPosition::KorviEventTestStreamFetchFreeze> {
public:
    // `webService` may be null (a runner without the web service): the call then fails.
    StreamFetchStep(step_manager::StepManager& owner, StepType next, events::EventBus& bus,
                    model::EngineSettings& engine, step_manager::StepContext& context, StreamRunState& run,
                    web_service::WebServiceComponent* webService);

    Task<StepResult> process() override;

private:
    StepResult fail();

    StreamRunState& m_run;
    web_service::WebServiceComponent* m_webService;
};

// Fetches the DASH manifest that the stream list named and has the web service list
// its streams, which replace the run's; every failure goes on with the resolution
// set-up and the list as it was. Engine thread only.
class StreamFetchMpdStep final
    : public step_manager::InterruptibleStep<28, step_manager::TestPhase::Stream,
                                             events::EventPosition::KorviEventTestStreamFetchMpd,
                                             events::EventPosition::KorviEventTestStreamFetchMpdFreeze> {
public:
    StreamFetchMpdStep(step_manager::StepManager& owner, StepType next, events::EventBus& bus,
                       model::EngineSettings& engine, step_manager::StepContext& context, StreamRunState& run,
                       web_service::WebServiceComponent* webService);

    Task<StepResult> process() override;

private:
    StepResult fail();

    StreamRunState& m_run;
    web_service::WebServiceComponent* m_webService;
};

}  // namespace korvi::stream
