// "authentication": hands out a token with its lifetime and renewal intervals.
#include "web_service/account_records.h"
#include "web_service/operations.h"

namespace korvi::testbed {

nlohmann::json authenticationAnswer(OperationCall const& call, std::string const& token) {
    TokenTimes times = kDefaultTokenTimes;
    if (call.canned == "token-short") {
        times = kShortTokenTimes;
    } else if (call.canned == "token-zero") {
        times = kZeroTokenTimes;
    } else if (call.canned == "token-long") {
        times = kLongTokenTimes;
    }
    return tokenRecord(token, times);
}

}  // namespace korvi::testbed
