#pragma once

#include <cstdint>
#include <expected>
#include <string>

#include "runtime/util/url.h"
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

// Fails with "invalid url " and the base URL text; logs nothing, the caller reports it.
std::expected<ParsedWebStreamInjection, std::string>
parseWebStreamInjection(web_service::WebStreamInjection const& injection);

}  // namespace korvi::stream
