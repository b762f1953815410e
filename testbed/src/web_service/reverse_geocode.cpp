// "reversegeocode": the address of a point.
#include "web_service/account_records.h"
#include "web_service/operations.h"

namespace korvi::testbed {

nlohmann::json reverseGeocodeAnswer(OperationCall const& call) {
    auto const number = [&](char const* key) {
        auto const found = call.body.find(key);
        return found != call.body.end() && found->is_number();
    };
    if (!number("latitude") || !number("longitude")) {
        return {{"Status", "KO"}, {"FullAddress", ""}, {"Error", "bad_coordinates"}};
    }
    return addressRecord(call.canned == "utf8");
}

}  // namespace korvi::testbed
