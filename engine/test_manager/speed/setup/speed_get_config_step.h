#pragma once

#include <functional>

#include "step_manager/interruptible_step.h"
#include "step_manager/test_part_mask.h"

namespace korvi::web_service {
class WebServiceComponent;
}  // namespace korvi::web_service

namespace korvi::speed {

using SpeedGetConfigStepBase =
    step_manager::InterruptibleStep<3, step_manager::TestPhase::Speed,
                                    events::EventPosition::KorviEventTestSpeedGetConfig,
                                    events::EventPosition::KorviEventTestSpeedGetConfigFreeze>;

// Asks the web service for the pool, servers and settings of the speed test,
// checks them and leaves them for the transfer steps; goes on with the ISP API
// start step when the service names one. Engine thread only.
class SpeedGetConfigStep final : public SpeedGetConfigStepBase {
public:
    SpeedGetConfigStep(step_manager::StepManager& owner, step_manager::StepType next, events::EventBus& bus,
                       model::EngineSettings& engine, step_manager::StepContext& context,
                       web_service::WebServiceComponent* webService, step_manager::TestPartMask partMask,
                       bool dontSendResult, std::function<void()> onPublicIpChanged);

    step_manager::Task<step_manager::StepResult> process() override;

private:
    step_manager::StepResult fail();

    std::function<void()> m_onPublicIpChanged;
    web_service::WebServiceComponent* m_webService;
    step_manager::TestPartMask m_partMask;
    bool m_dontSendResult;
};

}  // namespace korvi::speed
