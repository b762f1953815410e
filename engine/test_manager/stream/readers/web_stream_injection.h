#pragma once

#include <cstdint>
#include <string>

#include "runtime/util/url.h"
#include "test_manager/stream/readers/error.h"
#include "web_service/messages/stream_config_messages.h"

namespace korvi::stream {

// The web stream injection of the stream configuration with its base URL parsed.
struct ParsedWebStreamInjection {
    std::string version;
    util::Url baseUrl;
    std::string html;
    std::string script;
    std::uint32_t maxInitMs = 0;
    std::string engineStorageScript;
};

// Fails with InvalidSource, "invalid url " and the base URL text; logs nothing, the
// caller reports it.
Result<ParsedWebStreamInjection> parseWebStreamInjection(web_service::WebStreamInjection const& injection);

}  // namespace korvi::stream
