#pragma once

#include <spdlog/logger.h>

namespace korvi::speed::statistics {

// "tcp-stats": the servers' TCP statistics requests and answers.
spdlog::logger& tcpStatsLogger();

}  // namespace korvi::speed::statistics
