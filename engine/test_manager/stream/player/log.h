#pragma once

#include <spdlog/logger.h>

namespace korvi::stream {

// "test_manager.stream": the player's failures.
spdlog::logger& playerLogger();

}  // namespace korvi::stream
