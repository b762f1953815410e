#pragma once

#include <spdlog/logger.h>

namespace korvi::speed::transfer {

// "download": the download test's course.
spdlog::logger& downloadLog();

}  // namespace korvi::speed::transfer
