#pragma once

#include <spdlog/logger.h>

namespace korvi::process {

// The runtime process's logger, "engine-process".
spdlog::logger& engineProcessLogger();

}  // namespace korvi::process
