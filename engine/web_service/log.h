#pragma once

#include <spdlog/logger.h>

namespace korvi::web_service {

// The module's logger, "web-service".
spdlog::logger& webServiceLogger();

}  // namespace korvi::web_service
