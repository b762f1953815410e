// What a failed test's notice names besides the services' and the servers' silence:
// this computer's own network, and a certificate the program refused.
#pragma once

#include <optional>

#include "api/engine.h"
#include "runtime/events/event_type.h"

// The network went away: unavailable or disconnected, the airplane mode's too.
bool isNetworkLossEvent(korvi::EventType event);
// The network changed under a test: its type, addresses, Wi-Fi, VPN or mobile network.
bool isNetworkChangeEvent(korvi::EventType event);
// The test's first failed web-service call met a certificate the program refused.
bool certificateRefused(std::optional<korvi::Test> const& test);
