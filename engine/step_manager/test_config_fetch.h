#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include <spdlog/spdlog.h>

#include "model/core/network_model.h"
#include "runtime/async/task.h"
#include "runtime/util/expected.h"
#include "step_manager/public_ip_check.h"
#include "web_service/authorized_web_service_call.h"

namespace korvi::step_manager {

enum class ConfigFetchErrorKind {
    // The series runs without a web service.
    NoWebService,
    // The engine's state gave no request the service would take.
    InvalidRequest,
    // The exchange failed; its event is published already.
    ExchangeFailed,
    // The address the service saw is not ours, or cannot be read.
    PublicIpChanged,
};

struct ConfigFetchError {
    ConfigFetchErrorKind kind;
    std::string message;
};

template <typename T>
using ConfigFetchResult = util::Expected<T, ConfigFetchError>;

// What a test part's configuration fetch works with, none of it owned.
struct ConfigFetch {
    // The operation as the log lines name it: "getServers", "getBrowseConfig"...
    std::string_view operation;
    web_service::WebServiceComponent* webService = nullptr;
    async::AsyncContext* parent = nullptr;
    web_service::IpFamily family = web_service::IpFamily::Unspecified;
    model::NetworkModel const* network = nullptr;
    std::function<void()> onPublicIpChanged;
};

// The configuration exchange every test part starts with: a web service must be
// there, `makeRequest` builds the request from it (a module Result), the call runs
// with the token, and the address the service saw must be ours. Each failure but
// the address check is logged here as "<operation> [request ]error <why>"; the
// caller publishes its own part's error event.
template <typename MakeRequest,
          typename Request = typename std::invoke_result_t<MakeRequest&, web_service::WebServiceComponent&>::value_type>
async::Task<ConfigFetchResult<web_service::ResponseOf<Request>>> fetchTestConfig(ConfigFetch fetch,
                                                                                 MakeRequest makeRequest) {
    if (!fetch.webService) {
        spdlog::error("{} error {}", fetch.operation, "no web service");
        co_return std::unexpected(ConfigFetchError{ConfigFetchErrorKind::NoWebService, "no web service"});
    }
    auto request = makeRequest(*fetch.webService);
    if (!request) {
        spdlog::error("{} request error {}", fetch.operation, request.error().message);
        co_return std::unexpected(ConfigFetchError{ConfigFetchErrorKind::InvalidRequest, request.error().message});
    }
    auto call =
        web_service::authorizedWebServiceCall(*fetch.webService, std::move(*request), fetch.parent, fetch.family);
    auto response = co_await std::move(call);
    if (!response) {
        spdlog::error("{} error {}", fetch.operation, response.error().message);
        co_return std::unexpected(ConfigFetchError{ConfigFetchErrorKind::ExchangeFailed, response.error().message});
    }
    // The address check comes first: a disabled answer for another address is not trusted.
    if (checkPublicIpChange(*fetch.network, response->IP, fetch.onPublicIpChanged))
        co_return std::unexpected(ConfigFetchError{ConfigFetchErrorKind::PublicIpChanged, response->IP});
    co_return std::move(*response);
}

}  // namespace korvi::step_manager
