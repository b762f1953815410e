#pragma once

#include <spdlog/logger.h>

namespace korvi::browser::injection {

// "browser.injection": the scripts run in a page and what they gave.
spdlog::logger& injectionLog();

}  // namespace korvi::browser::injection
