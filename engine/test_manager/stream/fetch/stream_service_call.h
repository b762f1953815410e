#pragma once

#include <utility>

#include "runtime/async/task.h"
#include "web_service/authentication_exchange.h"
#include "web_service/authorized_request.h"
#include "web_service/web_service_component.h"

namespace korvi::stream {

// A stream operation with the token it waits for, family chosen by the service's
// check. Without a token nothing is published; any later failure publishes its
// own event before it is returned, as every web-service call of a step does.
template <typename Request>
utils::event_loop::Task<web_service::Result<web_service::ResponseOf<Request>>>
streamServiceCall(web_service::WebServiceComponent& webService, Request request,
                  utils::event_loop::AsyncContext* parent) {
    web_service::TokenResult const token = co_await webService.authenticator().waitToken();
    if (!token)
        co_return std::unexpected(web_service::authenticationOutcomeError(webService, token.error()));
    auto response = co_await web_service::authorizedRequest(webService, std::move(request), parent,
                                                            web_service::IpFamily::Unspecified, *token);
    if (!response)
        webService.eventBus().publishEvent(response.error().event);
    co_return response;
}

}  // namespace korvi::stream
