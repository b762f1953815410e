#pragma once

// Bodies of the getPoolList operation, in its identifier and full forms.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "web_service/messages/json_members.h"
#include "web_service/messages/server_messages.h"

namespace korvi::web_service {

struct GetPoolListRequest {
    util::PlatformType appPlatform{};
    std::optional<bool> IPv4;
    std::optional<bool> IPv6;
    std::optional<util::UrlScheme> testMode;
    std::optional<std::vector<std::string>> availableTcpPorts;
    std::optional<std::string> uuid;
    std::optional<std::string> userIdentity;
    std::optional<std::string> userCredential;
    // True asks for the pool identifiers only.
    std::optional<bool> idsOnly;
    std::optional<std::vector<std::uint32_t>> poolIds;
};

struct GetPoolListResponse {
    std::optional<std::vector<ServerPool>> PoolList;
    std::optional<std::vector<std::uint32_t>> PoolListIds;
};

// A second request form that the engine does not send: no "IPv4", and signed
// identifiers that are always written.
struct PoolListIdsRequest {
    util::PlatformType appPlatform{};
    std::optional<bool> IPv6;
    std::optional<util::UrlScheme> testMode;
    std::optional<std::vector<std::string>> availableTcpPorts;
    std::optional<std::string> uuid;
    std::optional<std::string> userIdentity;
    std::optional<std::string> userCredential;
    std::optional<bool> idsOnly;
    std::vector<std::int32_t> poolIds;
};

void to_json(Json& json, GetPoolListRequest const& record);
void from_json(Json const& json, GetPoolListRequest& record);
void from_json(Json const& json, GetPoolListResponse& record);
void to_json(Json& json, PoolListIdsRequest const& record);
void from_json(Json const& json, PoolListIdsRequest& record);

}  // namespace korvi::web_service
