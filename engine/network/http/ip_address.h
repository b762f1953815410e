#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace korvi::network::http {

// The system's address family numbers; any other value means "any family".
enum class IpFamily : int32_t {
    Unspecified = 0,
    Ipv4 = 2,
    Ipv6 = 10,
};

std::string ipFamilyName(IpFamily family);

// One IPv4 or IPv6 address in network byte order; IPv4 uses the first 4 bytes.
struct IpAddress {
    std::array<uint8_t, 16> address{};
    uint8_t isV6 = 0;

    static std::optional<IpAddress> parse(char const* text);
    static IpAddress fromV4(const uint8_t (&bytes)[4]);
    static IpAddress fromV6(const uint8_t (&bytes)[16]);

    std::string toString() const;

    friend bool operator==(IpAddress const&, IpAddress const&) = default;
};

std::string ipAddressText(IpAddress const& address);

}  // namespace korvi::network::http
