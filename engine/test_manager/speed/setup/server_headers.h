#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "network/http/http_response.h"
#include "test_manager/speed/setup/connection_id.h"

namespace korvi::speed {

// How a measurement server identified itself in an answer.
struct ServerHeaders {
    std::optional<std::uint64_t> contentLength;
    // Only an echo of exactly eight characters counts.
    std::optional<ConnectionId> connectionId;
    std::optional<std::string> server;
    std::optional<std::string> serverIdentifier;
};

// Never fails: a header of unexpected form is left absent.
ServerHeaders readServerHeaders(network::http::HttpResponseHeaderMap const& headers);

}  // namespace korvi::speed
