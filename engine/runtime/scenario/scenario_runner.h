#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "runtime/async/async_context.h"
#include "runtime/async/task.h"
#include "runtime/scenario/interruption.h"
#include "runtime/scenario/run_plan.h"
#include "runtime/scenario/test_runner_base.h"

namespace korvi::scenario {

enum class ScenarioState : std::int32_t {
    NotStarted = 0,
    Running = 1,
    Stopped = 2,
    Finished = 3,
};

class ScenarioRunner;

// Builds the runner of one planned run, with the scenario runner as its parent.
using TestRunnerFactory = std::function<std::unique_ptr<TestRunnerBase>(ScenarioRunner& scenario, RunPlan const& plan)>;

// Runs the tests of one start of tests one after another, and lets the engine
// interrupt the running one so that the scenario goes on or stops. Engine
// thread only.
class ScenarioRunner final : public async::AsyncContext {
public:
    ScenarioRunner(std::span<ScenarioEntry const> entries, TestRunnerFactory const& makeRunner,
                   async::AsyncContext* parent);
    // Destroys the runners in run order.
    ~ScenarioRunner() override;

    // Runs every test in order; started once per scenario. An exception from a
    // test ends it, stored in the task.
    async::Task<> run();

    // Interrupts the running test; the scenario goes on with the next run.
    void interruptCurrent(Interruption const& interruption);
    void interruptCurrent(InterruptScope scope, Interruption const& interruption);
    // No further run starts; the running test is interrupted.
    void stop(Interruption const& interruption);

    ScenarioState state() const { return m_state.load(); }
    std::size_t runCount() const { return m_runners.size(); }

private:
    std::atomic<ScenarioState> m_state{ScenarioState::NotStarted};
    std::vector<std::unique_ptr<TestRunnerBase>> m_runners;
    TestRunnerBase* m_current = nullptr;
};

}  // namespace korvi::scenario
