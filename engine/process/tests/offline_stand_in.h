#pragma once

#include <cstdlib>
#include <expected>
#include <memory>
#include <string>

#include "network/http/hostname_resolver.h"
#include "runtime/util/build_settings.h"
#include "testbed/fixture/testbed_process.h"

namespace korvi::process::test {

// Starts the stand-in inside the network namespace this process has entered (only
// loopback there) and points every endpoint setting of the engine at it. The route
// check's resolvers lie beyond loopback, which nothing inside routes to, so the
// check finds no default route, as on a machine that is offline.
inline std::expected<std::unique_ptr<testbed::TestbedProcess>, std::string>
startOfflineStandIn(std::string const& namespaceName) {
    auto started = testbed::TestbedProcess::start({.testHostsNamespace = namespaceName});
    if (!started)
        return std::unexpected(started.error());
    auto& bed = **started;
    bed.trustCa();
    if (!network::http::HostnameResolver::instance().setServers("127.0.0.1:" + std::to_string(bed.dnsPort())))
        return std::unexpected("the resolver does not take the stand-in's name server");
    bed.setEngineSettings();
    setenv("KORVI_ROUTE_RESOLVER_IPV4", "198.18.0.53", 1);
    setenv("KORVI_ROUTE_RESOLVER_IPV6", "2001:db8:ff::53", 1);
    setenv("KORVI_PORT_PROBE_IPV4_HOST", "127.0.0.1", 1);
    setenv("KORVI_PORT_PROBE_IPV6_HOST", "::1", 1);
    if (util::endpointHosts().webService != "127.0.0.1:" + std::to_string(bed.httpsPort()))
        return std::unexpected("the engine read its endpoint settings before they were set");
    return std::move(*started);
}

}  // namespace korvi::process::test
