#pragma once

#include <spdlog/logger.h>

namespace korvi::speed::transfer {

// "download": the download test's course.
spdlog::logger& downloadLog();
// "task executor": what escaped a connection's task.
spdlog::logger& taskExecutorLog();
// "sampler": the phase changes of the sampling loops.
spdlog::logger& samplerLog();

}  // namespace korvi::speed::transfer
