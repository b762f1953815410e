#pragma once

#include <string>

#include "runtime/async/task.h"
#include "web_service/authenticator.h"
#include "web_service/error.h"
#include "web_service/request_step.h"
#include "web_service/web_service_component.h"

namespace korvi::web_service {

// An operation that carries the token, run with the token the caller waited for. A
// forbidden answer means the service no longer takes that token: a new authentication
// is asked for and the call is sent once more with the token it gives, once only, so a
// service that refuses every token cannot make the engine loop. Without a new token the
// forbidden answer stands.
template <typename Request>
Task<Result<ResponseOf<Request>>> authorizedRequest(WebServiceComponent& component, Request record,
                                                    AsyncContext* parent, IpFamily family, std::string token) {
    auto response = co_await operationRequest(component, record, parent, family, token);
    if (response || response.error().kind != ErrorKind::authenticationErrorForbidden)
        co_return response;

    component.authenticator().authenticate(component.exchangeFunction());
    auto const renewed = co_await component.authenticator().waitToken();
    // The same token again would only be refused again.
    if (!renewed || *renewed == token)
        co_return response;
    auto retried = co_await operationRequest(component, record, parent, family, *renewed);
    co_return retried;
}

}  // namespace korvi::web_service
