#include "step_manager/configuration_analysis_step.h"

#include "runtime/events/event_bus.h"

namespace korvi::step_manager {

using events::EventPosition;

ConfigAnalysisStep::ConfigAnalysisStep(StepManager& owner, StepType next, events::EventBus& bus,
                                       model::EngineSettings& engine, StepContext& context, bool isLastTest)
    : ConfigAnalysisStepBase(owner, next, bus, engine, context), m_isLastTest(isLastTest) {}

Task<StepResult> ConfigAnalysisStep::process() {
    auto analysis = analyze(engine().test->config);
    if (analysis) {
        publish(EventPosition::KorviEventTestConfigAnalysisReady);
        co_return configuredNext();
    }
    // The setting's own event may interrupt the test and stop the series
    // inside its publication; the state below is written either way.
    publish(analysis.error());
    engine().test->running = false;
    engine().info.testsActive = !m_isLastTest;
    publish(EventPosition::KorviEventTestConfigAnalysisError);
    co_return std::unexpected(Error::EndOfTest);
}

}  // namespace korvi::step_manager
