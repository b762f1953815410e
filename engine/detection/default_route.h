#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "detection/snapshot.h"

namespace korvi::detection {

// The gateway of the interface's default route of this family (2 or 10) in the main
// routing table; absent when there is none or the kernel does not answer within 200 ms.
std::optional<IpAddress> queryDefaultRoute(std::string const& name, std::span<std::uint8_t> receiveBuffer,
                                           IpFamily family);

// How one received block of a route dump ended.
struct RouteWalk {
    enum class End {
        gateway,  // the answer is in `gateway`
        done,     // the dump ended without one
        error,    // the kernel refused the dump
        more,     // the block ended: receive again
    };
    End end = End::more;
    std::optional<IpAddress> gateway;
};

RouteWalk walkRouteMessages(std::span<std::uint8_t const> received, IpFamily family, std::uint32_t interfaceIndex);

}  // namespace korvi::detection
