#include "detection/log.h"

#include "runtime/util/logger.h"

namespace korvi::detection {
namespace {

// Made when the library is loaded, so the names are registered before anything logs.
const utils::NamedLogger s_networkLogger = utils::createLogger("detection.network");
const utils::NamedLogger s_deviceLogger = utils::createLogger("device.network");
const utils::NamedLogger s_netInfoLogger = utils::createLogger("NetInfo Manager");

}  // namespace

spdlog::logger& networkLogger() {
    return s_networkLogger.logger();
}

spdlog::logger& deviceLogger() {
    return s_deviceLogger.logger();
}

spdlog::logger& netInfoLogger() {
    return s_netInfoLogger.logger();
}

}  // namespace korvi::detection
