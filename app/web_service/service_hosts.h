#pragma once

#include <QString>
#include <cstdint>

// The web service's three addresses ("host" or "host:port"): read from the same
// settings as the engine's, with the same built-in defaults, so that one setting
// points both at the same service.
struct ServiceHosts {
    QString general;
    QString ipv4;
    QString ipv6;
};

ServiceHosts serviceHosts();

// "://" + the host for the default IP stack + "/ruvaV2": 4 and 6 pick their own
// host; 0 and any value the engine should never give pick the general one.
QString serviceEndpoint(ServiceHosts const& hosts, std::uint8_t defaultStack);

// The connectivity probe's host, "host" or "host:port" (port 80 when none).
QString connectivityProbeHost();
