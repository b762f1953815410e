#pragma once

#include <string_view>

#include "runtime/async/task.h"
#include "web_service/error.h"
#include "web_service/messages/hello_messages.h"
#include "web_service/web_service_component.h"

namespace korvi::web_service {

// The hello operation with the shared request-step policy; a refused token is
// replaced once. The request and the token are copied.
Task<Result<HelloResponse>> helloRequest(WebServiceComponent& component, HelloRequest const& request,
                                         AsyncContext* parent, IpFamily family, std::string_view token);

}  // namespace korvi::web_service
