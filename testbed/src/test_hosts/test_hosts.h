// Test hosts of the open-port probe: plain HTTP on 80 and 8080 and HTTPS on 443 and
// 8443, on 127.0.0.1 and ::1, each port answering "/" with a status the test sets
// (200 until told otherwise). They bind privileged ports, so tests start the
// stand-in inside a network namespace of their own to have them.
#pragma once

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

#include "listener_plan.h"
#include "router.h"

namespace korvi::testbed {

class TestHosts {
public:
    static constexpr std::array<int, 4> kPorts = {80, 8080, 443, 8443};

    TestHosts();

    // The listeners to open, one per port, each with its router().
    std::vector<ListenerConfig> plan() const;
    Router const& router(int port) const;
    // False for a port that is no test host's.
    bool setStatus(int port, int status);

private:
    std::optional<std::size_t> indexOf(int port) const;

    std::array<std::atomic<int>, kPorts.size()> m_status;
    std::array<Router, kPorts.size()> m_routers;
};

}  // namespace korvi::testbed
