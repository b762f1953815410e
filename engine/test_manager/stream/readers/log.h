#pragma once

#include <spdlog/logger.h>

namespace korvi::stream {

// "streaming": what the stream list and injection conversions refuse.
spdlog::logger& streamingLogger();

}  // namespace korvi::stream
