#pragma once

#include <cstdlib>
#include <functional>
#include <string>

namespace korvi::model {

// The outside addresses environment detection uses, each replaced by its
// environment variable when that is set and not empty, so that tests and the run
// command keep every check on loopback or inside their own network namespaces.
struct DetectionSettings {
    // The route check only connects a UDP socket to these (port 53) and sends nothing.
    std::string resolverIpv4 = "8.8.8.8";               // KORVI_ROUTE_RESOLVER_IPV4
    std::string resolverIpv6 = "2001:4860:4860::8888";  // KORVI_ROUTE_RESOLVER_IPV6
    // The open-port probe's test hosts, reachable over one family each.
    std::string portProbeIpv4Host = "127.0.0.1";  // KORVI_PORT_PROBE_IPV4_HOST
    std::string portProbeIpv6Host = "::1";        // KORVI_PORT_PROBE_IPV6_HOST

    // Gives the value of an environment variable, or nullptr when it is unset.
    using Lookup = std::function<char const*(char const*)>;

    static DetectionSettings read(Lookup const& lookup) {
        DetectionSettings settings;
        auto const take = [&lookup](char const* variable, std::string& value) {
            if (char const* given = lookup(variable); given && *given)
                value = given;
        };
        take("KORVI_ROUTE_RESOLVER_IPV4", settings.resolverIpv4);
        take("KORVI_ROUTE_RESOLVER_IPV6", settings.resolverIpv6);
        take("KORVI_PORT_PROBE_IPV4_HOST", settings.portProbeIpv4Host);
        take("KORVI_PORT_PROBE_IPV6_HOST", settings.portProbeIpv6Host);
        return settings;
    }

    // The process environment's settings, read afresh on each call: a test that
    // points them elsewhere takes effect for the next detector it makes.
    static DetectionSettings fromEnvironment() {
        return read([](char const* name) { return std::getenv(name); });
    }
};

}  // namespace korvi::model
