#pragma once

#include <string>
#include <string_view>

#include "runtime/async/task.h"
#include "web_service/authenticator.h"
#include "web_service/error.h"
#include "web_service/request_step.h"
#include "web_service/web_service_component.h"

namespace korvi::web_service {

// A call that carries the token, sent with the token the caller waited for. A
// forbidden answer means the service no longer takes that token: a new authentication
// is asked for and the call is sent once more with the token it gives, once only, so a
// service that refuses every token cannot make the engine loop. Without a new token the
// forbidden answer stands. `send` starts the call with the token text it is given, which
// stays alive until that call's task has finished.
template <typename Response, typename Send>
Task<Result<Response>> resentOnForbidden(WebServiceComponent& component, std::string token, Send send) {
    auto response = co_await send(std::string_view(token));
    if (response || response.error().kind != ErrorKind::authenticationErrorForbidden)
        co_return response;

    component.authenticator().authenticate(component.exchangeFunction());
    auto const renewed = co_await component.authenticator().waitToken();
    // The same token again would only be refused again.
    if (!renewed || *renewed == token)
        co_return response;
    auto retried = co_await send(std::string_view(*renewed));
    co_return retried;
}

// An operation under the shared call policy (`requestStep`), resent once on a forbidden answer.
template <typename Request>
Task<Result<ResponseOf<Request>>> authorizedRequest(WebServiceComponent& component, Request record,
                                                    AsyncContext* parent, IpFamily family, std::string token) {
    auto response = co_await resentOnForbidden<ResponseOf<Request>>(
        component, std::move(token), [&component, &record, parent, family](std::string_view current) {
            return operationRequest(component, record, parent, family, current);
        });
    co_return response;
}

}  // namespace korvi::web_service
