#pragma once

#include <spdlog/logger.h>

namespace korvi::detection {

// "detection.network": the interface scan, its queries and the network detector.
spdlog::logger& networkLogger();
// "device.network": the device detector.
spdlog::logger& deviceLogger();
// "NetInfo Manager": the network information manager and its port probes.
spdlog::logger& netInfoLogger();

}  // namespace korvi::detection
