#include "test_manager/browse/log.h"

#include "runtime/util/logger.h"

namespace korvi::browse {
namespace {

// Made when the library is loaded, so the name is registered before any test runs.
const util::NamedLogger s_browseLogger = util::createLogger("test_manager.browse");

}  // namespace

spdlog::logger& browseLog() {
    return s_browseLogger.logger();
}

}  // namespace korvi::browse
