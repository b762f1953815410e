// "reversegeocode": the address of a point.
#include <cstdio>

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
    // Each point its own address, so a client can tell which request an answer is for.
    if (call.canned == "by-coordinates") {
        auto record = addressRecord(false);
        char text[64];
        std::snprintf(text, sizeof text, "Point %.6g, %.6g", call.body.at("latitude").get<double>(),
                      call.body.at("longitude").get<double>());
        record["FullAddress"] = text;
        return record;
    }
    return addressRecord(call.canned == "utf8");
}

}  // namespace korvi::testbed
