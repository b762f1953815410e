// "hello": what the service knows of the application, the connection and the device;
// for the desktop program also the signed-in user and the results to delete.
#include "web_service/account_records.h"
#include "web_service/operations.h"
#include "web_service/records.h"

namespace korvi::testbed {
namespace {

// Ids a "delete-from-history" answer asks the device to delete, unless the test gives its own.
nlohmann::json const kDeleteFromHistory = {1, 2, 3};

// The desktop program's hello always says whether it runs in a sandbox; the engine's never does.
bool fromDesktop(nlohmann::json const& body) {
    return body.contains("sandbox");
}

}  // namespace

nlohmann::json helloAnswer(OperationCall const& call) {
    nlohmann::json answer = {{"Application", nlohmann::json::object()},
                             {"ISP", geoIpNetwork(call.request)},
                             {"GeoIP", geoIpLocation()},
                             {"Terminal",
                              {{"Manufacturer", textMember(call.body, "hwBrand", "Generic")},
                               {"Name", textMember(call.body, "hwModel", "Linux desktop")},
                               {"Code", "linux-desktop"},
                               {"Hashtag", "#linux"}}},
                             {"DateTime", serviceDateTime()}};
    if (!fromDesktop(call.body)) {
        return answer;
    }
    answer["Application"] = applicationRecord();
    answer["DeleteFromHistory"] = call.canned == "delete-from-history" ? kDeleteFromHistory : nlohmann::json::array();
    std::string const identity = textMember(call.body, "userIdentity");
    bool const signedIn = !identity.empty() && !textMember(call.body, "userCredential").empty();
    answer["User"] = signedIn && call.canned != "null-user" ? userRecord(identity) : nlohmann::json(nullptr);
    return answer;
}

}  // namespace korvi::testbed
