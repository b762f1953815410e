#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/test/test_config_models.h"
#include "step_manager/step_context.h"
#include "test_manager/browse/error.h"
#include "web_service/messages/browse_config_messages.h"

namespace korvi::browse {

// The service's URLs parsed in order, each with its id; "failed to parse url {}" with
// the first one that does not parse.
Result<std::vector<step_manager::BrowseUrl>> parseServiceUrls(std::vector<web_service::BrowseUrl> const& urls);

// The host's URLs parsed in order, numbered from 0; the same failure text for the
// first one that does not parse.
Result<std::vector<step_manager::BrowseUrl>> parseConfiguredUrls(std::vector<std::string> const& urls);

// The most the service may set, in milliseconds: the whole browse test, one page (and
// its first paint), and a rest between pages.
inline constexpr std::uint32_t kMaxGlobalTimeoutMs = 600000;
inline constexpr std::uint32_t kMaxPageTimeoutMs = 120000;
inline constexpr std::uint32_t kMaxWaitMs = 60000;

// Copies the service's values into every setting whose Auto flag is set, each time
// held to its ceiling; settings the host chose keep their values and no Auto flag
// changes.
void applyBrowseConfig(model::TestConfigBrowseModel& settings, web_service::BrowseConfig const& service,
                       std::vector<step_manager::BrowseUrl> const& serviceUrls);

}  // namespace korvi::browse
