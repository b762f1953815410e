#pragma once

// Bodies of the authentication operation, and the common response part.

#include <cstdint>
#include <string>

#include "web_service/messages/json_members.h"
#include "web_service/messages/server_messages.h"

namespace korvi::web_service {

// Every member is always written, also when empty; the request carries no
// token, as it is the operation that obtains one.
struct AuthenticationRequest {
    std::string appService;
    std::string userIdentity;
    std::string userCredential;
    std::string appPlatform;
    std::string appVersion;
    std::string hwBrand;
    std::string hwModel;
    std::string uuid;
    std::string packageName;
    std::string sc;
    std::string engineVersion;
    std::string os;
    std::string osVersion;
    std::string osType;
    std::string cpuArch;
};

// The three times are seconds.
struct AuthenticationResponse {
    std::string DateTime;
    std::string Token;
    std::uint32_t RemainingTime = 0;
    std::uint32_t SafetyInterval = 0;
    std::uint32_t RetryInterval = 0;
};

// The common part of an answer; no operation reads its answer through it.
struct WebServiceResponse {
    std::string DateTime;
    ServerGroup ISP;
};

void to_json(Json& json, AuthenticationRequest const& record);
void from_json(Json const& json, AuthenticationRequest& record);
void from_json(Json const& json, AuthenticationResponse& record);
void from_json(Json const& json, WebServiceResponse& record);

}  // namespace korvi::web_service
