#pragma once

#include "model/core/info_model.h"
#include "network/http/ip_address.h"

namespace korvi::speed::transfer {

// The address family a server's connections use: its IP version, or either.
inline network::http::IpFamily serverIpFamily(model::InfoServerModel const& server) {
    if (server.ipVersion == 4)
        return network::http::IpFamily::Ipv4;
    if (server.ipVersion == 6)
        return network::http::IpFamily::Ipv6;
    return network::http::IpFamily::Unspecified;
}

}  // namespace korvi::speed::transfer
