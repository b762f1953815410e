#pragma once

#include <spdlog/logger.h>

namespace korvi::test_manager::browse {

// "test_manager.browse": what each page of the browse test did.
spdlog::logger& browseLog();

}  // namespace korvi::test_manager::browse
