#pragma once

#include <spdlog/logger.h>

namespace korvi::browser {

// "browser": starting and stopping headless browsers, and what they log.
spdlog::logger& browserLog();

}  // namespace korvi::browser
