#pragma once

#include <utility>

#include "runtime/async/task.h"
#include "web_service/authentication_exchange.h"
#include "web_service/authorized_request.h"
#include "web_service/web_service_component.h"

namespace korvi::web_service {

// One web-service operation of an engine component: waits for the token, runs the
// operation with it and, when it fails after a token was obtained, publishes the
// failure's event before returning it, so a caller's own error event comes after.
// Without a token nothing is published: the authentication has reported already.
template <typename Request>
Task<Result<ResponseOf<Request>>> authorizedWebServiceCall(WebServiceComponent& component, Request request,
                                                           AsyncContext* parent, IpFamily family) {
    // A copy of our own: the authenticator may renew its token while the call runs.
    TokenResult const token = co_await component.authenticator().waitToken();
    if (!token)
        co_return std::unexpected(authenticationOutcomeError(component, token.error()));
    auto response = co_await authorizedRequest(component, std::move(request), parent, family, *token);
    if (!response) {
        // The host learns why from the test, its event and status being the same for many causes.
        auto& test = component.engineSettings().test;
        if (test && test->errorText.empty())
            test->errorText = response.error().cause.empty() ? response.error().message : response.error().cause;
        component.eventBus().publishEvent(response.error().event);
    }
    co_return response;
}

}  // namespace korvi::web_service
