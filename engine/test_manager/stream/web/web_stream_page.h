#pragma once

#include <string>
#include <string_view>

#include "model/test/test_config_models.h"
#include "test_manager/stream/readers/web_stream_injection.h"

namespace korvi::stream {

// What the page script learns of the program it runs under.
struct PlatformTexts {
    std::string platform;
    std::string engineVersion;
    std::string osName;
    std::string osVersion;
    std::string uuid;
};

// The page to load and the script to run in it.
struct WebStreamPage {
    std::string url;
    std::string script;
};

// The script with {{PLATFORM_INFO}}, {{FEATURES}}, {{QUALITIES}} and {{TEST_CONFIG}}
// filled with compact JSON.
std::string buildWebStreamPage(std::string_view scriptTemplate, PlatformTexts const& platform,
                               model::TestConfigStreamModel const& config);

// The injection's HTML with {{VIDEO_ID}} filled, as a data URL, and its filled script.
WebStreamPage prepareWebStreamPage(std::string const& videoCode, PlatformTexts const& platform,
                                   model::TestConfigStreamModel const& config,
                                   ParsedWebStreamInjection const& injection);

}  // namespace korvi::stream
