#include "test_manager/speed/statistics/log.h"

#include "runtime/util/logger.h"

namespace korvi::speed::statistics {
namespace {

// Made when the library is loaded, so the name is registered before any request.
const util::NamedLogger s_tcpStatsLogger = util::createLogger("tcp-stats");

}  // namespace

spdlog::logger& tcpStatsLogger() {
    return s_tcpStatsLogger.logger();
}

}  // namespace korvi::speed::statistics
