#pragma once

#include <expected>

#include "model/test/test_config_models.h"
#include "runtime/events/event_position.h"

// Settling a test's own copy of its configuration before it runs.
namespace korvi::model {

// Success, or the catalogue row of the event that reports the first rejected setting.
using ConfigCheck = std::expected<void, events::EventPosition>;

// Every top-level setting left to the engine takes the engine's default; the
// flags stay set and the speed, browse and stream parts are left to their steps.
void applyAutoDefaults(TestConfigModel& config);

// Tests every setting the host chose (Auto flag cleared) against its rule, in a
// fixed order; the first rejection decides. Reads only.
[[nodiscard]] ConfigCheck validate(TestConfigModel const& config);
[[nodiscard]] ConfigCheck validate(TestConfigSpeedModel const& speed);
[[nodiscard]] ConfigCheck validate(TestConfigSpeedLatencyModel const& latency);
[[nodiscard]] ConfigCheck validate(TestConfigBrowseModel const& browse);
[[nodiscard]] ConfigCheck validate(TestConfigStreamModel const& stream);

}  // namespace korvi::model
