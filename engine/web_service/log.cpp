#include "web_service/log.h"

#include "runtime/util/logger.h"

namespace korvi::web_service {
namespace {

// Made at static initialisation, so the name is registered before any call logs.
const util::NamedLogger s_logger = util::createLogger("web-service");

}  // namespace

spdlog::logger& webServiceLogger() {
    return s_logger.logger();
}

}  // namespace korvi::web_service
