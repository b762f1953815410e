#include "web_service/hello_request.h"

#include "web_service/request_step.h"

namespace korvi::web_service {

Task<Result<HelloResponse>> helloRequest(WebServiceComponent& component, HelloRequest const& request,
                                         AsyncContext* parent, IpFamily family, std::string_view token) {
    return operationRequest(component, request, parent, family, token);
}

}  // namespace korvi::web_service
