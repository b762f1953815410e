#pragma once

#include <map>
#include <optional>
#include <string>

#include "network/http/ip_address.h"
#include "runtime/util/url.h"
#include "test_manager/stream/fetch/stream_source.h"
#include "test_manager/stream/readers/resolution_stream.h"

namespace korvi::stream {

// What the steps of the stream part share within one run: the test runner makes it
// with the step graph, hands it to the stream steps and empties it at every run
// start. Engine thread only.
struct StreamRunState {
    // The stream list: the fetch steps fill it, the resolution loop plays it; the
    // manifest address is present when the list came through one.
    ResolutionStreams resolutionStreams;
    std::optional<util::Url> dashManifestUrl;
    // What the stream configuration chose: the video, and the extra headers and IP
    // family of the requests for its page and manifest. No source before it ran.
    std::optional<StreamSource> streamSource;
    std::map<std::string, std::string> streamRequestHeaders;
    network::http::IpFamily streamIpFamily = network::http::IpFamily::Unspecified;
};

}  // namespace korvi::stream
