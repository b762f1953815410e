#pragma once

#include <cstdint>

#include "detection/snapshot.h"

namespace korvi::detection {

// The values the kernel's wireless and nl80211 answers carry, turned into ours.

// A frequency given as mantissa and power of ten, in MHz; a channel number gives 0.
std::uint32_t frequencyMhz(std::int32_t mantissa, std::int16_t exponent);
// The signal in dBm from the quality block's level byte and its "updated" flags.
std::int16_t signalFromQuality(std::uint8_t level, std::uint8_t updatedFlags);
// 0 at -110 dBm, 50 at -75 dBm, 100 at -40 dBm; held at 0 and 255 beyond what a byte holds.
std::uint8_t signalLevelFromSignal(std::int16_t signal);
// A station bitrate in units of 100 kbit/s, in Mb/s rounded half away from zero.
std::uint64_t bitrateMbps(std::uint16_t hundredKbits);

// What the transmit rate tells of the standard in use.
struct TransmitRate {
    bool he = false;
    bool vht = false;
    bool ht = false;
    std::uint64_t mbps = 0;
    std::uint32_t frequencyMhz = 0;
};
WifiStandard standardFromRate(TransmitRate const& rate);

// Speed and duplex as a wired interface's legacy ethtool block gives them.
struct LinkResult {
    std::uint64_t downLinkSpeed = 0;
    std::uint64_t upLinkSpeed = 0;
    DuplexMode duplex = DuplexMode::Unknown;
};
LinkResult linkFromEthtool(std::uint16_t speed, std::uint8_t duplex);

}  // namespace korvi::detection
