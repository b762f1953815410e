#pragma once

#include "model/test/test_config_models.h"
#include "model/test/test_config_validation.h"

namespace korvi::step_manager {

// Checks a test's own configuration before anything is measured: the single
// settings first, then the rules between settings. Success, or the catalogue
// row of the event that names the first rule broken. A single-file speed test
// is forced to one connection here, and that stays even when a later rule fails.
[[nodiscard]] model::ConfigCheck analyzeConfiguration(model::TestConfigModel& config);

}  // namespace korvi::step_manager
