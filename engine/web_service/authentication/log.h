#pragma once

#include <spdlog/logger.h>

namespace korvi::web_service {

// The authentication manager's logger, "authentication".
spdlog::logger& authenticationLogger();

}  // namespace korvi::web_service
