#include "step_manager/log.h"

#include "runtime/util/logger.h"

namespace korvi::step_manager {
namespace {

// Made when the library is loaded, so the names are registered before any test runs.
const util::NamedLogger s_stepLogger = util::createLogger("step");
const util::NamedLogger s_testRunnerLogger = util::createLogger("test-runner");

}  // namespace

spdlog::logger& stepLogger() {
    return s_stepLogger.logger();
}

spdlog::logger& testRunnerLogger() {
    return s_testRunnerLogger.logger();
}

}  // namespace korvi::step_manager
