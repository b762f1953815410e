#pragma once

#include <string_view>

#include "runtime/async/task.h"
#include "web_service/error.h"
#include "web_service/messages/hello_messages.h"
#include "web_service/web_service_component.h"

namespace korvi::web_service {

// The hello operation with the shared request-step policy. The caller keeps the
// request and the token text alive until the task has finished.
Task<Result<HelloResponse>> helloRequest(WebServiceComponent& component, HelloRequest const& request,
                                         AsyncContext* parent, IpFamily family, std::string_view token);

}  // namespace korvi::web_service
