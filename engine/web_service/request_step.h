#pragma once

#include <string_view>
#include <utility>

#include "runtime/async/task.h"
#include "web_service/error.h"
#include "web_service/infra_check.h"
#include "web_service/web_service_call.h"
#include "web_service/web_service_component.h"

namespace korvi::web_service {

namespace detail {

// A failed call, as the operation reports it: forbidden and cancelled stay as they
// are; anything else is logged and may turn into "infra down" or "cancelled" once
// the infrastructure check has answered.
Task<Error> checkedFailure(InfraCheck& infraCheck, Error error, AsyncContext* parent);

}  // namespace detail

// The policy around every call: a success marks the service's infrastructure
// reachable, a failure goes through the infrastructure check.
template <typename Response>
Task<Result<Response>> requestStep(InfraCheck& infraCheck, Task<Result<Response>> call, AsyncContext* parent) {
    Result<Response> result = co_await std::move(call);
    if (result) {
        infraCheck.markAlive();
        co_return result;
    }
    co_return std::unexpected(co_await detail::checkedFailure(infraCheck, std::move(result.error()), parent));
}

// An operation that carries the token, run on the component with the shared policy.
// The caller keeps the record and the token text alive until the task has finished.
template <typename Request>
Task<Result<ResponseOf<Request>>> operationRequest(WebServiceComponent& component, Request const& record,
                                                   AsyncContext* parent, IpFamily family, std::string_view token) {
    return requestStep(component.infraCheck(),
                       webServiceCall(component.client(), WebServiceRequest<Request>{record, token}, parent, family),
                       parent);
}

}  // namespace korvi::web_service
