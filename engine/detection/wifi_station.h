#pragma once

#include <string>

#include "detection/snapshot.h"

struct nl_msg;

namespace korvi::detection {

// What nl80211 tells of the station a Wi-Fi interface is associated with. A Wi-Fi
// link is always reported half-duplex.
struct StationResult {
    std::uint64_t downLinkSpeed = 0;
    std::uint64_t upLinkSpeed = 0;
    DuplexMode duplex = DuplexMode::Half;
    WifiStandard standard = WifiStandard::unknown;
};

StationResult queryWifiNl80211(std::string const& name);

// Applies one station answer of a dump: each overwrites what the one before set.
void parseStationMessage(nl_msg* message, StationResult& result);

}  // namespace korvi::detection
