#include "speed/statistics/log.h"

#include "runtime/util/logger.h"

namespace korvi::speed::statistics {
namespace {

// Made when the library is loaded, so the name is registered before any request.
const utils::NamedLogger s_tcpStatsLogger = utils::createLogger("tcp-stats");

}  // namespace

spdlog::logger& tcpStatsLogger() {
    return s_tcpStatsLogger.logger();
}

}  // namespace korvi::speed::statistics
