#pragma once

#include <string>

#include "model/settings/engine_settings.h"
#include "test_manager/browse/error.h"
#include "web_service/messages/browse_config_messages.h"

namespace korvi::browse {

// The getBrowseConfig request of the running test: the application, the network and
// the test from the engine's state, the device and the user from its settings.
// "Invalid platform type" or "Invalid test type" when the service has no name for them.
Result<web_service::GetBrowseConfigRequest> buildBrowseConfigRequest(model::EngineSettings const& engine,
                                                                     model::EngineSettings const& settings,
                                                                     bool dontSendResult);

}  // namespace korvi::browse
