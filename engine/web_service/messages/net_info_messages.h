#pragma once

// Bodies of the netInfo operation, and the network and location parts that
// the hello answer carries too.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "web_service/messages/json_members.h"

namespace korvi::web_service {

// "ASN" arrives as a text or as a number.
using TextOrInteger = std::variant<std::string, std::uint32_t>;

struct NetInfoRequest {
    util::PlatformType platform{};
    std::int32_t mcc = 0;
    std::int32_t mnc = 0;
    std::string simOperator;
    std::optional<std::string> forceIp;
    std::optional<double> locationLat;
    std::optional<double> locationLng;
    std::optional<util::NetworkType> networkType;
};

// A second request form of netInfo that no engine flow sends.
struct NetInfoRoutesRequest {
    util::PlatformType platform{};
    std::string simOperator;
    std::optional<util::NetworkType> networkType;
    TextMap routes;
};

struct GeoIpNetwork {
    std::string IP;
    std::optional<std::string> IPReverse;
    std::uint8_t IPVersion = 0;
    std::optional<std::string> Name;
    std::optional<std::string> Techno;
    std::optional<std::string> Comment;
    std::optional<TextOrInteger> ASN;
    std::optional<std::string> MobileISPName;
    std::optional<std::string> MobileISPId;
};

struct GeoIpLocation {
    double Latitude = 0;
    double Longitude = 0;
    std::string RegionCode;
    std::string CountryCode;
};

struct NetInfoResponse {
    std::string DateTime;
    GeoIpNetwork ISP;
    std::optional<GeoIpLocation> GeoIp;
};

void to_json(Json& json, NetInfoRequest const& record);
void from_json(Json const& json, NetInfoRequest& record);
void to_json(Json& json, NetInfoRoutesRequest const& record);
void from_json(Json const& json, NetInfoRoutesRequest& record);
void from_json(Json const& json, GeoIpNetwork& record);
void from_json(Json const& json, GeoIpLocation& record);
void from_json(Json const& json, NetInfoResponse& record);

}  // namespace korvi::web_service
