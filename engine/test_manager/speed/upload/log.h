#pragma once

#include <spdlog/logger.h>

namespace korvi::speed::upload {

// "upload": the upload test's course.
spdlog::logger& uploadLog();

}  // namespace korvi::speed::upload
