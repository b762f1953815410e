#pragma once

#include <optional>

#include "model/core/network_model.h"
#include "network/http/ip_address.h"

namespace korvi::process {

// What network detection reports when the network changed enough to ask for fresh
// network information: the machine's own IP families and the network now.
struct NetworkChangeNotice {
    std::optional<network::http::IpFamily> localIpFamilies;
    model::NetworkModel network;
};

}  // namespace korvi::process
