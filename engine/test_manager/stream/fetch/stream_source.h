#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/test/stream_provider_type.h"
#include "runtime/util/enum_names.h"
#include "runtime/util/url.h"
#include "test_manager/stream/readers/error.h"
#include "test_manager/stream/readers/web_stream_injection.h"
#include "web_service/messages/stream_config_messages.h"

namespace korvi::stream {

// One script pair that the browser fetch runs in the video's page, with its limits widened.
struct StreamInjection {
    std::string scriptLoad;
    std::string scriptWait;
    std::uint64_t waitLoopMs = 0;
    std::uint64_t maxWaitMs = 0;
};

// The video under test, as the stream configuration chose it.
struct StreamSource {
    std::int32_t id = 0;
    StreamProviderType provider = StreamProviderType::none;
    // 1: the video plays in the headless browser; 0: in the engine's player.
    std::int32_t browserMode = 0;
    util::StreamFetchMode fetchMode = util::StreamFetchMode::none;
    std::string code;
    util::Url url;
    // Only for the player fetched through the browser.
    std::vector<StreamInjection> injections;
    // Only in browser mode.
    std::optional<ParsedWebStreamInjection> webStreamPage;
};

// The source from the configuration's video, or InvalidSource saying why it is refused.
Result<StreamSource> extractStreamSource(web_service::StreamVideo const& video);

}  // namespace korvi::stream
