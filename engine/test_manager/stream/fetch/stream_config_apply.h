#pragma once

#include <cstdint>

#include "model/test/test_config_models.h"
#include "web_service/messages/stream_config_messages.h"

namespace korvi::stream {

// The most the service may set, in milliseconds: a video's loading or buffering, one
// resolution's play, and the least time between two resolutions' starts.
inline constexpr std::uint32_t kMaxVideoTimeoutMs = 120000;
inline constexpr std::uint32_t kMaxPlayingMs = 600000;
inline constexpr std::uint32_t kMaxWaitBetweenQualitiesMs = 60000;

// Every setting left to Auto takes the service's value, held to its ceiling; the flags
// stay as they are.
// The resolutions end sorted, the host's as well as the service's.
void applyStreamConfig(model::TestConfigStreamModel& settings, web_service::StreamConfig const& config);

}  // namespace korvi::stream
