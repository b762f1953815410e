#pragma once

#include <spdlog/logger.h>

namespace korvi::results {

// "result-queue": the queue's enqueues, flushes and their failures.
spdlog::logger& resultQueueLogger();

}  // namespace korvi::results
