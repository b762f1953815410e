#pragma once

#include <spdlog/logger.h>

namespace korvi::stream {

// "test_manager.web_stream": the web stream run and the page's messages.
spdlog::logger& webStreamLogger();

}  // namespace korvi::stream
