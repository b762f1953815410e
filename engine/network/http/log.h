#pragma once

#include <spdlog/logger.h>

namespace korvi::network::http {

// The transport's named loggers, each made once on first use.
spdlog::logger& httpLog();
spdlog::logger& parserLog();
spdlog::logger& sslLog();
spdlog::logger& resolverLog();

}  // namespace korvi::network::http
