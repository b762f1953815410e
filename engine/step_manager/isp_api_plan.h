#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "model/test/isp_api_models.h"
#include "network/http/http_request.h"
#include "network/http/ip_address.h"
#include "runtime/util/url.h"
#include "step_manager/step_type.h"
#include "web_service/messages/server_messages.h"

namespace korvi::step_manager {

// One call of the provider's API, ready to send.
struct IspApiRequest {
    std::optional<util::Url> url;  // empty until known: the end call's waits for the start call's answer
    network::http::HttpRequestMethod method = network::http::HttpRequestMethod::Get;
    std::map<std::string, std::string> headers;
    std::string payload;  // sent with POST only
    std::uint16_t timeoutMs = 0;
};

// The provider calls of one test run, from the first configuration answer that names them.
struct IspApiPlan {
    std::string apiVersion;
    std::optional<IspApiRequest> startRequest;
    std::optional<IspApiRequest> endRequest;
    bool endUrlResolved = false;
    std::string endUrlTemplate;  // may hold "{UNIQUE_ID}"
    network::http::IpFamily ipFamily = network::http::IpFamily::Unspecified;
};

// The provider API version whose end URL carries the identifier the start call answered.
inline constexpr std::string_view kUniqueIdApiVersion = "FR-ARCEP-V1";
inline constexpr std::string_view kUniqueIdPlaceholder = "{UNIQUE_ID}";

// Method, headers, payload and time-out of a configured call; no URL yet.
[[nodiscard]] std::expected<IspApiRequest, std::string> toIspApiRequest(web_service::IspApiCall const& call);

// Turns the first configuration answer's provider record of a run into the run's plan
// and the running test's record; answers the step to go on with: `ispStartStep` when
// there is a start call, else `fallbackNext`. Later records and absent ones change nothing.
[[nodiscard]] std::expected<StepType, std::string> prepareIspApi(std::optional<IspApiPlan>& plan,
                                                                 std::optional<model::TestIspApiModel>& testIspApi,
                                                                 std::optional<web_service::IspApiConfig> const& ispApi,
                                                                 std::uint8_t ipVersion, StepType fallbackNext,
                                                                 StepType ispStartStep);

// The identifier of a start call's answer: the string member "id" of its JSON body.
[[nodiscard]] std::expected<std::string, std::string> readIspApiUniqueId(std::string_view body);

// Puts the end call's URL into the plan once the start call answered `startBody`;
// the text to log when that failed. A template without placeholder stays unresolved.
[[nodiscard]] std::optional<std::string> resolveIspApiEndUrl(IspApiPlan& plan, std::string_view startBody);

}  // namespace korvi::step_manager
