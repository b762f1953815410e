#include "test_manager/speed/setup/log.h"

#include "runtime/util/logger.h"

namespace korvi::speed {
namespace {

// Made when the library is loaded, so the names are registered before any transfer runs.
const util::NamedLogger s_taskExecutorLogger = util::createLogger("task executor");
const util::NamedLogger s_samplerLogger = util::createLogger("sampler");
const util::NamedLogger s_serverPoolListLogger = util::createLogger("server-pool-list");

}  // namespace

spdlog::logger& taskExecutorLogger() {
    return s_taskExecutorLogger.logger();
}

spdlog::logger& samplerLogger() {
    return s_samplerLogger.logger();
}

spdlog::logger& serverPoolListLogger() {
    return s_serverPoolListLogger.logger();
}

}  // namespace korvi::speed
