#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "step_manager/plain_step.h"
#include "step_manager/runner_context.h"

namespace korvi::results {

using async::Task;
using step_manager::StepResult;
using step_manager::StepType;

using ResultsPrepareStepBase =
    step_manager::PlainStep<40, step_manager::TestPhase::Finishing, events::EventPosition::KorviEventTestResultsPrepare,
                            events::EventPosition::KorviEventTestResultsPrepareFreeze>;

// Turns the finished test into the engine's last result, replacing the one before.
// When the series sends nothing it announces the result itself and leads to the
// check for the next test, else to the send step. Engine thread only.
class ResultsPrepareStep final : public ResultsPrepareStepBase {
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    ResultsPrepareStep(
        step_manager::StepManager& owner, StepType next, events::EventBus& bus, model::EngineSettings& engine,
        step_manager::StepContext& context, step_manager::ScenarioOptions const& options,
        Clock now = [] { return std::chrono::system_clock::now(); });

    // Completes without suspending: nobody sees a half-built result.
    Task<StepResult> process() override;

private:
    void prepareResult();

    bool m_doNotSendResults;
    std::string m_scenarioRunId;
    Clock m_now;
};

}  // namespace korvi::results
