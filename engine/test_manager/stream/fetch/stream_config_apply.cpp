#include "test_manager/stream/fetch/stream_config_apply.h"

#include <algorithm>

namespace korvi::stream {

void applyStreamConfig(model::TestConfigStreamModel& settings, web_service::StreamConfig const& config) {
    if (settings.preloadingTimeoutAuto)
        settings.preloadingTimeout = config.LoadingVideoTimeout;
    if (settings.bufferingTimeoutAuto)
        settings.bufferingTimeout = config.BufferingVideoTimeout;
    if (settings.durationLimitAuto)
        settings.durationLimit = config.MaxPlayingDuration;
    // The service's wait between qualities is the least time between two starts, not the idle time.
    if (settings.minTimeBetweenResolutionsStartsAuto)
        settings.minTimeBetweenResolutionsStarts = config.WaitBetweenQualities;
    if (settings.skipPerformanceLimitAuto)
        settings.skipPerformanceLimit = static_cast<double>(config.SkipNextVideoPR);
    if (settings.resolutionsAuto)
        settings.resolutions = config.PlayResolutions;
    std::ranges::sort(settings.resolutions);
}

}  // namespace korvi::stream
