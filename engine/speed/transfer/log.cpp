#include "speed/transfer/log.h"

#include "runtime/util/logger.h"

namespace korvi::speed::transfer {
namespace {

// Made when the library is loaded, so the names are registered before any test runs.
const utils::NamedLogger s_downloadLog = utils::createLogger("download");
const utils::NamedLogger s_taskExecutorLog = utils::createLogger("task executor");
const utils::NamedLogger s_samplerLog = utils::createLogger("sampler");

}  // namespace

spdlog::logger& downloadLog() {
    return s_downloadLog.logger();
}

spdlog::logger& taskExecutorLog() {
    return s_taskExecutorLog.logger();
}

spdlog::logger& samplerLog() {
    return s_samplerLog.logger();
}

}  // namespace korvi::speed::transfer
