// The measurement servers getServers names, by the scheme the call came in on.
#pragma once

#include <vector>

namespace korvi::testbed {

struct SpeedServerPorts {
    std::vector<int> http;   // the plain measurement servers' ports, in order
    std::vector<int> https;  // the secure ones'
};

}  // namespace korvi::testbed
