#include "web_service/authentication/log.h"

#include "runtime/util/logger.h"

namespace korvi::web_service {
namespace {

// Made at static initialisation, so the name is registered before any call logs.
const util::NamedLogger s_logger = util::createLogger("authentication");

}  // namespace

spdlog::logger& authenticationLogger() {
    return s_logger.logger();
}

}  // namespace korvi::web_service
