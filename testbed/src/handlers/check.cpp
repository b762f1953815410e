// The infrastructure-check document: "alive" and a map of text messages.
#include <nlohmann/json.hpp>

#include "handlers/routes.h"
#include "router.h"

namespace korvi::testbed {

void registerCheck(Router& router) {
    router.exact("/check.json", [](Request const&) {
        nlohmann::json const document = {{"alive", true}, {"messages", nlohmann::json::object()}};
        Response response;
        response.headers.emplace_back("Content-Type", "application/json");
        response.headers.emplace_back("Cache-Control", "no-store");
        response.body = document.dump();
        return response;
    });
}

}  // namespace korvi::testbed
