#pragma once

#include <functional>

#include "step_manager/interruptible_step.h"
#include "test_manager/stream/fetch/stream_run_state.h"

namespace korvi::web_service {
class WebServiceComponent;
}  // namespace korvi::web_service

namespace korvi::stream {

using step_manager::StepResult;
using step_manager::StepType;
using step_manager::Task;

// Which test the stream configuration opens: only a streaming test prepares the
// provider's API calls; a full test leaves them to its speed part.
enum class StreamTestKind { StreamOnly, Full };

inline constexpr StepType kStreamDisabledStepType = 23;
inline constexpr StepType kStreamIspApiStartStepType = 24;

// Opens the stream part: asks the web service which video to play and how, checks
// the public address it saw, fills the test's stream settings and replaces the
// run's stream state. Engine thread only.
class StreamGetConfigStep final
    : public step_manager::InterruptibleStep<22, step_manager::TestPhase::Stream,
                                             events::EventPosition::KorviEventTestStreamGetConfig,
                                             events::EventPosition::KorviEventTestStreamGetConfigFreeze> {
public:
    // `webService` may be null (a runner without the web service): the step then fails.
    StreamGetConfigStep(step_manager::StepManager& owner, StepType next, events::EventBus& bus,
                        model::EngineSettings& engine, step_manager::StepContext& context, StreamRunState& run,
                        web_service::WebServiceComponent* webService, bool dontSendResult,
                        std::function<void()> onPublicIpChanged, StreamTestKind kind);

    Task<StepResult> process() override;

    StreamTestKind kind() const { return m_kind; }

private:
    StepResult fail();

    StreamRunState& m_run;
    web_service::WebServiceComponent* m_webService;
    bool m_dontSendResult;
    std::function<void()> m_onPublicIpChanged;
    StreamTestKind m_kind;
};

}  // namespace korvi::stream
