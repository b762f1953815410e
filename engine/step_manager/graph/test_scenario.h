#pragma once

#include <memory>
#include <span>

#include "model/test/test_config_models.h"
#include "runtime/scenario/scenario_runner.h"
#include "step_manager/runner_context.h"

namespace korvi::step_manager {

// The series of one start of tests: a TestRunner per configuration and
// repetition, in order, below the given parent. The context and the options are
// read while the runners are built; the services must outlive the series.
std::unique_ptr<scenario::ScenarioRunner> makeTestScenario(std::span<model::TestConfigModel const> configurations,
                                                           RunnerContext const& context, EngineServices& services,
                                                           ScenarioOptions const& options, async::AsyncContext* parent);

}  // namespace korvi::step_manager
