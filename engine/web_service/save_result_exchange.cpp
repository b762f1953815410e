#include "web_service/save_result_exchange.h"

#include "web_service/authentication_exchange.h"
#include "web_service/authorized_request.h"

namespace korvi::web_service {

Task<Result<SaveResultResponse>> saveResultExchange(WebServiceComponent& component, SaveResultRequest request,
                                                    AsyncContext* parent, IpFamily family) {
    // A copy of our own: the authenticator may renew its token while the call runs.
    TokenResult const token = co_await component.authenticator().waitToken();
    if (!token)
        co_return std::unexpected(authenticationOutcomeError(component, token.error()));
    auto response = co_await authorizedRequest(component, std::move(request), parent, family, *token);
    if (!response)
        component.eventBus().publishEvent(response.error().event);
    co_return response;
}

}  // namespace korvi::web_service
