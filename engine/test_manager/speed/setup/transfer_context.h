#pragma once

#include <cstdint>
#include <string>

#include "network/http/ip_address.h"
#include "runtime/util/url.h"
#include "test_manager/speed/setup/connection_id.h"

namespace korvi::speed {

// What one download or upload connection, or one latency series, sends with its requests.
struct TransferContext {
    network::http::IpFamily family = network::http::IpFamily::Unspecified;
    // The server's transfer endpoint.
    util::Url url;
    // Shared by every connection of one download or upload test; one per latency series.
    ConnectionId connectionId = generateConnectionId();
    // 0 to N-1 within its test; 0 for latency.
    std::uint16_t index = 0;
    // Copied from the engine settings.
    std::string platform;
    std::string applicationId;
    std::string applicationVersion;
    std::string engineVersion;
};

}  // namespace korvi::speed
