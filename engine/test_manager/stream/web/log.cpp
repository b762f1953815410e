#include "test_manager/stream/web/log.h"

#include "runtime/util/logger.h"

namespace korvi::stream {
namespace {

// Made when the library is loaded, so the name is registered before any test runs.
const util::NamedLogger s_webStreamLogger = util::createLogger("test_manager.web_stream");

}  // namespace

spdlog::logger& webStreamLogger() {
    return s_webStreamLogger.logger();
}

}  // namespace korvi::stream
