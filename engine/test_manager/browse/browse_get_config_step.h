#pragma once

#include <functional>

#include "step_manager/interruptible_step.h"

namespace korvi::web_service {
class WebServiceComponent;
}  // namespace korvi::web_service

namespace korvi::browse {

using step_manager::StepResult;
using step_manager::StepType;
using step_manager::Task;

// Which test the browse configuration opens: only a browse test prepares the
// provider's API calls.
enum class BrowseTestKind { BrowseOnly, Full };

// The ISP API start step of a browse-only test.
inline constexpr StepType kBrowseIspApiStartStepType = 18;
inline constexpr StepType kBrowseDisabledStepType = 17;

// Opens the browse part: asks the web service for the pages and their time limits,
// checks the public address it saw, and fills the test's browse settings and URL
// list. Engine thread only.
class BrowseGetConfigStep final
    : public step_manager::InterruptibleStep<16, step_manager::TestPhase::Browse,
                                             events::EventPosition::KorviEventTestBrowseGetConfig,
                                             events::EventPosition::KorviEventTestBrowseGetConfigFreeze> {
public:
    // `webService` may be null (a runner without the web service): the step then fails.
    BrowseGetConfigStep(step_manager::StepManager& owner, StepType next, events::EventBus& bus,
                        model::EngineSettings& engine, step_manager::StepContext& context,
                        web_service::WebServiceComponent* webService, bool dontSendResult,
                        std::function<void()> onPublicIpChanged, BrowseTestKind kind);

    Task<StepResult> process() override;

    BrowseTestKind kind() const { return m_kind; }

private:
    StepResult fail();

    web_service::WebServiceComponent* m_webService;
    bool m_dontSendResult;
    std::function<void()> m_onPublicIpChanged;
    BrowseTestKind m_kind;
};

}  // namespace korvi::browse
