#include "browser/injection/log.h"

#include "runtime/util/logger.h"

namespace korvi::browser::injection {
namespace {

// Made when the library is loaded, so the name is registered before any run.
const util::NamedLogger s_injectionLogger = util::createLogger("browser.injection");

}  // namespace

spdlog::logger& injectionLog() {
    return s_injectionLogger.logger();
}

}  // namespace korvi::browser::injection
