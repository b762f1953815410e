#include "test_manager/stream/readers/log.h"

#include "runtime/util/logger.h"

namespace korvi::stream {
namespace {

// Made when the library is loaded, so the name is registered before any test runs.
const util::NamedLogger s_streamingLogger = util::createLogger("streaming");

}  // namespace

spdlog::logger& streamingLogger() {
    return s_streamingLogger.logger();
}

}  // namespace korvi::stream
