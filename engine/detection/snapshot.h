#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "network/http/ip_address.h"

namespace korvi::detection {

using network::http::IpAddress;
using network::http::IpFamily;

enum class DuplexMode : std::int32_t { Unknown = 0, Half = 1, Full = 2 };

enum class WifiStandard : std::int32_t {
    ax = 0,
    ac = 1,
    n = 2,
    g = 3,
    a = 4,
    b = 5,
    unknown = 6,
};

enum class NetworkLinkType : std::int32_t { None = 0, Wifi = 1, Ethernet = 2, Other = 3 };

// "Unknown" for any value that names no mode.
std::string duplexModeText(DuplexMode mode);
// "802_11ax" for any value outside the named ones.
std::string wifiStandardText(WifiStandard standard);
std::string linkTypeText(NetworkLinkType type);
// The public network type code of a link type.
std::uint32_t networkTypeCode(NetworkLinkType type);
// Six lower-case two-digit hexadecimal bytes joined by colons.
std::string hardwareAddressText(std::array<std::uint8_t, 6> const& bytes);

struct WifiSnapshot {
    std::string ssid;
    std::string bssid;
    std::uint32_t frequency = 0;
    std::int16_t signal = 0;
    std::uint8_t signalLevel = 0;
    WifiStandard standard = WifiStandard::unknown;

    friend bool operator==(WifiSnapshot const&, WifiSnapshot const&) = default;
};

struct AddressSnapshot {
    bool isDefaultRoute = false;
    IpAddress address;
    IpAddress gateway;

    friend bool operator==(AddressSnapshot const&, AddressSnapshot const&) = default;
};

// The interface that carries the default route. Default-constructed, it is the
// empty snapshot: no active network.
struct InterfaceSnapshot {
    std::string name;
    NetworkLinkType linkType = NetworkLinkType::None;
    std::string controllerName;
    std::optional<WifiSnapshot> wifi;
    std::uint64_t downLinkSpeed = 0;
    std::uint64_t upLinkSpeed = 0;
    DuplexMode duplex = DuplexMode::Unknown;
    std::array<std::uint8_t, 6> mac{};
    std::optional<AddressSnapshot> ipv4;
    std::optional<AddressSnapshot> ipv6;

    friend bool operator==(InterfaceSnapshot const&, InterfaceSnapshot const&) = default;
};

// Which families have a default route: 2 IPv4 only, 10 IPv6 only, 0 both, absent none.
struct DefaultRouteFamilies {
    std::optional<IpFamily> allInterfaces;
    std::optional<IpFamily> defaultInterface;

    friend bool operator==(DefaultRouteFamilies const&, DefaultRouteFamilies const&) = default;
};

// The family value of two routed flags.
std::optional<IpFamily> routedFamilies(bool ipv4, bool ipv6);

struct ScanResult {
    std::optional<InterfaceSnapshot> snapshot;
    DefaultRouteFamilies families;
};

}  // namespace korvi::detection
