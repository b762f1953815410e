#pragma once

#include <optional>
#include <string>

#include "detection/snapshot.h"
#include "detection/wireless_values.h"

namespace korvi::detection {

// Interface names longer than the kernel's 16-byte field are never queried.
inline constexpr std::size_t kMaxQueriedNameLength = 16;

// Speed and duplex of a wired interface; 0, 0, "Unknown" when the driver does not say.
LinkResult queryLinkSettings(std::string const& name);
// The Wi-Fi association through the wireless extensions; absent for a wired interface.
std::optional<WifiSnapshot> queryWirelessExtensions(std::string const& name);

}  // namespace korvi::detection
