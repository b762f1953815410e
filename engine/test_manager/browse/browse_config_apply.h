#pragma once

#include <expected>
#include <string>
#include <vector>

#include "model/test/test_config_models.h"
#include "step_manager/step_context.h"
#include "web_service/messages/browse_config_messages.h"

namespace korvi::test_manager::browse {

// The service's URLs parsed in order, each with its id; "failed to parse url {}" with
// the first one that does not parse.
[[nodiscard]] std::expected<std::vector<step_manager::BrowseUrl>, std::string>
parseServiceUrls(std::vector<web_service::BrowseUrl> const& urls);

// The host's URLs parsed in order, numbered from 0; the same failure text for the
// first one that does not parse.
[[nodiscard]] std::expected<std::vector<step_manager::BrowseUrl>, std::string>
parseConfiguredUrls(std::vector<std::string> const& urls);

// Copies the service's values into every setting whose Auto flag is set; settings the
// host chose keep their values and no Auto flag changes.
void applyBrowseConfig(model::TestConfigBrowseModel& settings, web_service::BrowseConfig const& service,
                       std::vector<step_manager::BrowseUrl> const& serviceUrls);

}  // namespace korvi::test_manager::browse
