// "/echo": the request's body back, with its content type.
#include "handlers/routes.h"
#include "router.h"

namespace korvi::testbed {

void registerEcho(Router& router) {
    router.exact("/echo", [](Request const& request) {
        Response response;
        response.headers.emplace_back("Content-Type",
                                      request.header("Content-Type").value_or("application/octet-stream"));
        response.body = request.body;
        return response;
    });
}

}  // namespace korvi::testbed
