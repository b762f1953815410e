#pragma once

// The engine's last result turned into the record that "saveResult" uploads. Pure
// functions of the engine state: each gives the whole record or a one-line message
// that names the first value without a conversion.

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "model/result/test_result_model.h"
#include "model/settings/engine_settings.h"
#include "model/test/browse_stream_models.h"
#include "model/test/speed_models.h"
#include "model/test/test_config_models.h"
#include "web_service/messages/save_result_request.h"

namespace korvi::results {

template <typename T>
using Conversion = std::expected<T, std::string>;

// Requires the engine state to hold a last result.
[[nodiscard]] Conversion<web_service::SaveResultRequest> toResultRequest(model::EngineSettings const& engine);

// Without a speed part: a part at its defaults (status "OK", every figure zero).
[[nodiscard]] Conversion<web_service::SpeedResult> toSpeedResult(std::optional<model::TestSpeedModel> const& speed,
                                                                 model::TestConfigModel const& config);
// One entry per server identifier met in the phases' statistics; a later entry of
// the same server overwrites what it sets.
std::vector<web_service::SpeedServerUsage> buildServerUsage(model::TestSpeedModel const& speed);
[[nodiscard]] Conversion<web_service::BrowseResult> toBrowseResult(std::optional<model::TestBrowseModel> const& browse);
// The fetch and stream modes, the injection version and the browser texts stay at
// their defaults: the send step fills them from the test's step context.
[[nodiscard]] Conversion<web_service::StreamResult> toStreamResult(std::optional<model::TestStreamModel> const& stream);

}  // namespace korvi::results
