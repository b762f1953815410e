#include "test_manager/stream/player/log.h"

#include "runtime/util/logger.h"

namespace korvi::stream {
namespace {

// Made when the library is loaded, so the name is registered before any test runs.
const util::NamedLogger s_playerLogger = util::createLogger("test_manager.stream");

}  // namespace

spdlog::logger& playerLogger() {
    return s_playerLogger.logger();
}

}  // namespace korvi::stream
