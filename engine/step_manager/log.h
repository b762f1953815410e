#pragma once

#include <spdlog/logger.h>

namespace korvi::step_manager {

// "step": what every step did and where it was interrupted.
spdlog::logger& stepLogger();
// "test-runner": the building of step graphs.
spdlog::logger& testRunnerLogger();

}  // namespace korvi::step_manager
