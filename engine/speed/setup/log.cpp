#include "speed/setup/log.h"

#include "runtime/util/logger.h"

namespace korvi::speed {
namespace {

// Made when the library is loaded, so the names are registered before any transfer runs.
const utils::NamedLogger s_taskExecutorLogger = utils::createLogger("task executor");
const utils::NamedLogger s_samplerLogger = utils::createLogger("sampler");
const utils::NamedLogger s_serverPoolListLogger = utils::createLogger("server-pool-list");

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
