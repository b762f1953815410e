#pragma once

#include <string>

#include "model/settings/engine_settings.h"
#include "model/test/test_config_models.h"
#include "test_manager/speed/setup/error.h"
#include "web_service/messages/server_messages.h"

namespace korvi::speed {

// The getServers request for this configuration, made from the engine's state at
// the moment of the call; InvalidRequest with "Invalid platform type", "Invalid test
// type" or "Invalid protocol type" when the configuration or the state cannot be sent.
Result<web_service::GetServersRequest> validateSpeedConfig(model::EngineSettings const& engine,
                                                           model::TestConfigModel const& config, bool dontSendResult);

}  // namespace korvi::speed
