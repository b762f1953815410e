// The engine's events about this computer's own network, apart from the
// services' and the servers' failures.
#pragma once

#include "runtime/events/event_type.h"

// The network went away: unavailable or disconnected, the airplane mode's too.
bool isNetworkLossEvent(korvi::EventType event);
// The network changed under a test: its type, addresses, Wi-Fi, VPN or mobile network.
bool isNetworkChangeEvent(korvi::EventType event);
