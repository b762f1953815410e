#pragma once

#include <optional>
#include <string>

#include "model/settings/engine_settings.h"
#include "model/test/stream_provider_type.h"
#include "test_manager/stream/readers/error.h"
#include "test_manager/stream/readers/resolution_stream.h"
#include "web_service/messages/stream_list_messages.h"

namespace korvi::stream {

// The getStreams request for a fetched page: the platform is checked before the
// provider. The page travels in Base64.
Result<web_service::GetStreamsRequest> buildGetStreamsRequest(model::EngineSettings const& engine,
                                                              StreamProviderType provider, std::string const& pageBody);

// The getStreamsMpd request for a fetched manifest, sent as it came; checked as above.
Result<web_service::GetStreamsMpdRequest> buildStreamsMpdRequest(model::EngineSettings const& engine,
                                                                 StreamProviderType provider, std::string manifest);

// The getStreams answer's streams by resolution, lowest first; nothing as soon as
// one field is a text or names a URL that does not parse.
[[nodiscard]] std::optional<ResolutionStreams> collectStreamList(web_service::GetStreamsResponse const& response);

// The getStreamsMpd answer's streams by resolution; nothing when a URL does not parse.
[[nodiscard]] std::optional<ResolutionStreams>
collectResolutionStreams(web_service::GetStreamsMpdResponse const& response);

}  // namespace korvi::stream
