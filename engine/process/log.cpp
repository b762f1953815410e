#include "process/log.h"

#include "runtime/util/logger.h"

namespace korvi::process {
namespace {

// Made when the library is loaded, so the name is registered before any start logs.
const util::NamedLogger s_logger = util::createLogger("engine-process");

}  // namespace

spdlog::logger& engineProcessLogger() {
    return s_logger.logger();
}

}  // namespace korvi::process
