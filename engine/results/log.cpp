#include "results/log.h"

#include "runtime/util/logger.h"

namespace korvi::results {
namespace {

// Made when the library is loaded, so the names are registered before any test runs.
const util::NamedLogger s_resultQueueLogger = util::createLogger("result-queue");
// Registered for the host's list of engine loggers; the send step writes its lines
// on "step" and on the default logger, next to the other steps' lines.
const util::NamedLogger s_resultSendLogger = util::createLogger("result send");

}  // namespace

spdlog::logger& resultQueueLogger() {
    return s_resultQueueLogger.logger();
}

}  // namespace korvi::results
