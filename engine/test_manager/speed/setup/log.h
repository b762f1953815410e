#pragma once

#include <spdlog/logger.h>

namespace korvi::speed {

// "task executor": exceptions that escaped a transfer connection's task.
spdlog::logger& taskExecutorLogger();
// "sampler": phase changes of the transfers' sampling loops.
spdlog::logger& samplerLogger();
// "server-pool-list": failures of the pool list's refreshes.
spdlog::logger& serverPoolListLogger();

}  // namespace korvi::speed
