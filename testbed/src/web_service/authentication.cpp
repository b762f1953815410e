// "authentication": hands out a token with its lifetime and renewal intervals.
#include "web_service/operations.h"
#include "web_service/records.h"

namespace korvi::testbed {

nlohmann::json authenticationAnswer(OperationCall const&, std::string const& token) {
    return {{"DateTime", serviceDateTime()},
            {"Token", token},
            {"RemainingTime", kTokenLifetimeSeconds},
            {"SafetyInterval", 300},
            {"RetryInterval", 30}};
}

}  // namespace korvi::testbed
