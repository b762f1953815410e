#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "model/test/test_config_models.h"
#include "model/test/test_model.h"
#include "runtime/scenario/test_runner_base.h"
#include "step_manager/runner_context.h"
#include "step_manager/step_context.h"
#include "step_manager/step_manager.h"
#include "step_manager/test_part_mask.h"

namespace korvi::stream {
struct StreamRunState;
}  // namespace korvi::stream

namespace korvi::step_manager {

// Runs one test of a series: builds the test's step graph from its own copy of
// the configuration, runs the step loop over it, and records and forwards the
// test's first interruption. Engine thread only.
class TestRunner final : public scenario::TestRunnerBase {
public:
    // nextTestType is the type of the run that follows in the series, 0 after the last.
    TestRunner(AsyncContext& scenario, model::TestConfigModel const& configuration, std::uint32_t testIndex,
               TestType nextTestType, bool lastTest, RunnerContext const& context, EngineServices& services,
               ScenarioOptions const& options);
    ~TestRunner() override;

    // Yields whether the test ended interrupted.
    Task<bool> run() override;
    void interrupt(scenario::InterruptScope scope, scenario::Interruption const& interruption) override;

    TestPartMask partMask() const { return m_partMask; }
    model::TestConfigModel const& configuration() const { return m_configuration; }
    StepManager const& steps() const { return m_steps; }
    StepManager& steps() { return m_steps; }
    StepContext& stepContext() { return m_context; }
    // The stream part's own state; none in a test without a stream part.
    stream::StreamRunState* streamRunState() { return m_streamRun.get(); }

private:
    void buildSteps(TestType nextTestType, bool lastTest, RunnerContext const& context, ScenarioOptions const& options);
    // Registers S under its StepType with the objects every step works on; yields that StepType.
    template <typename S, typename... Args>
    StepType add(StepType next, Args&&... args);
    model::TestModel newTestRecord() const;

    StepManager m_steps;
    StepContext m_context;
    std::unique_ptr<stream::StreamRunState> m_streamRun;
    model::TestConfigModel m_configuration;
    TestPartMask m_partMask;
    std::uint32_t m_testIndex;
    model::EngineSettings* m_engine;
    EngineServices* m_services;
    std::function<void()> m_onPublicIpChanged;
};

}  // namespace korvi::step_manager
