#include "browser/log.h"

#include "runtime/util/logger.h"

namespace korvi::browser {
namespace {

// Made when the library is loaded, so the name is registered before any browser starts.
const util::NamedLogger s_browserLogger = util::createLogger("browser");

}  // namespace

spdlog::logger& browserLog() {
    return s_browserLogger.logger();
}

}  // namespace korvi::browser
