#include "detection/log.h"

#include "runtime/util/logger.h"

namespace korvi::detection {
namespace {

// Made when the library is loaded, so the names are registered before anything logs.
const util::NamedLogger s_networkLogger = util::createLogger("detection.network");
const util::NamedLogger s_deviceLogger = util::createLogger("device.network");
const util::NamedLogger s_netInfoLogger = util::createLogger("NetInfo Manager");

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
