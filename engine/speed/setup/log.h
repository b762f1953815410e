#pragma once

#include <spdlog/logger.h>

namespace korvi::speed {

// "task executor": exceptions that escaped a transfer connection's task.
spdlog::logger& taskExecutorLogger();
// "sampler": phase changes of the transfers' sampling loops.
spdlog::logger& samplerLogger();

}  // namespace korvi::speed
