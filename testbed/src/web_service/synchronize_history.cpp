// "synchronizeHistory": keeps the device's history in step with the account's. A "sync"
// learns the results the service holds that the device did not list; a "delete" drops results.
#include <algorithm>
#include <array>
#include <utility>

#include "web_service/account_records.h"
#include "web_service/operations.h"
#include "web_service/records.h"

namespace korvi::testbed {
namespace {

// The account's results at the service under "missing-results": one of each kind.
constexpr std::array<std::pair<std::uint64_t, std::string_view>, 4> kHeldResults = {
    {{9001, "full"}, {9002, "speed"}, {9003, "streaming"}, {9004, "browse"}}};

}  // namespace

nlohmann::json synchronizeHistoryAnswer(OperationCall const& call) {
    if (call.canned == "empty") {
        return nlohmann::json::object();
    }
    if (call.canned == "refused") {
        return {{"Status", "KO"}};
    }
    std::string const action = textMember(call.body, "action");
    auto const ids = call.body.find("ids");
    bool const known =
        !textMember(call.body, "userIdentity").empty() && !textMember(call.body, "userCredential").empty();
    if ((action != "sync" && action != "delete") || ids == call.body.end() || !ids->is_array() || !known) {
        return {{"Status", "KO"}};
    }
    nlohmann::json missing = nlohmann::json::array();
    // The variety of records an import must read.
    if (call.canned == "history-variety") {
        for (auto const& record : historyVarietyRecords()) {
            if (std::find(ids->begin(), ids->end(), record["Id"]) == ids->end()) {
                missing.push_back(record);
            }
        }
    }
    if (call.canned == "missing-results") {
        for (auto const& [id, type] : kHeldResults) {
            if (std::find(ids->begin(), ids->end(), nlohmann::json(id)) == ids->end()) {
                missing.push_back(historyRecord(id, type));
            }
        }
    }
    return {{"Status", "OK"},
            {"KnownDevice", true},
            {"WarningDeviceReassigned", false},
            {"UpdatedResults", action == "delete" ? ids->size() : 0},
            {"SimilarDevices", nlohmann::json::array()},
            {"MissingResults", std::move(missing)}};
}

}  // namespace korvi::testbed
