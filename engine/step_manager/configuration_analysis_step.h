#pragma once

#include "model/test/test_config_models.h"
#include "model/test/test_config_validation.h"
#include "step_manager/interruptible_step.h"

namespace korvi::step_manager {

using ConfigAnalysisStepBase =
    InterruptibleStep<1, TestPhase::Preparation, events::EventPosition::KorviEventTestConfigAnalysis,
                      events::EventPosition::KorviEventTestConfigAnalysisFreeze>;

// The first step of every test: checks the running test's configuration
// before anything is measured. A rejected configuration ends the run, or,
// when the rejection interrupts the test, closes it through its end steps.
// Engine thread only.
class ConfigAnalysisStep final : public ConfigAnalysisStepBase {
public:
    ConfigAnalysisStep(StepManager& owner, StepType next, events::EventBus& bus, model::EngineSettings& engine,
                       StepContext& context, bool isLastTest);

    // The single settings first, then the rules between settings: success, or
    // the catalogue row of the event that names the first rule broken. A
    // single-file speed test is narrowed to one connection here, and that stays
    // even when a later rule fails.
    [[nodiscard]] static model::ConfigCheck analyze(model::TestConfigModel& config);

    Task<StepResult> process() override;

private:
    bool m_isLastTest;
};

}  // namespace korvi::step_manager
