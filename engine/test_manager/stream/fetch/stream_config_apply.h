#pragma once

#include "model/test/test_config_models.h"
#include "web_service/messages/stream_config_messages.h"

namespace korvi::stream {

// Every setting left to Auto takes the service's value; the flags stay as they are.
// The resolutions end sorted, the host's as well as the service's.
void applyStreamConfig(model::TestConfigStreamModel& settings, web_service::StreamConfig const& config);

}  // namespace korvi::stream
