#pragma once

#include <string>

#include "model/settings/engine_settings.h"
#include "test_manager/stream/readers/error.h"
#include "web_service/messages/stream_config_messages.h"

namespace korvi::stream {

// The getStreamConfig request for the running test; the platform is checked before
// the test type, so a request with both wrong fails on the platform.
Result<web_service::GetStreamConfigRequest> buildStreamConfigRequest(model::EngineSettings const& engine,
                                                                     bool dontSendResult);

}  // namespace korvi::stream
