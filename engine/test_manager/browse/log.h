#pragma once

#include <spdlog/logger.h>

namespace korvi::browse {

// "test_manager.browse": what each page of the browse test did.
spdlog::logger& browseLog();

}  // namespace korvi::browse
