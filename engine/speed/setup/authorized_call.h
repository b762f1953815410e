#pragma once

#include <utility>

#include "runtime/async/task.h"
#include "web_service/authentication_exchange.h"
#include "web_service/authorized_request.h"
#include "web_service/web_service_component.h"

namespace korvi::speed {

// One web-service operation for a component of the engine: waits for the token
// (none: the outcome's error, published by nobody), runs the operation, and
// publishes the event of a failure that came after a token was obtained.
template <typename Request>
utils::event_loop::Task<web_service::Result<web_service::ResponseOf<Request>>>
authorizedCall(web_service::WebServiceComponent* component, Request request, utils::event_loop::AsyncContext* parent,
               web_service::IpFamily family) {
    // A copy of our own: the authenticator may renew its token while the call runs.
    web_service::TokenResult const token = co_await component->authenticator().waitToken();
    if (!token)
        co_return std::unexpected(web_service::authenticationOutcomeError(*component, token.error()));
    auto response = co_await web_service::authorizedRequest(*component, std::move(request), parent, family, *token);
    if (!response)
        component->eventBus().publishEvent(response.error().event);
    co_return response;
}

}  // namespace korvi::speed
