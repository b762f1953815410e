// "getAppConfig": the current terms version and the newest program the service offers.
#include "web_service/account_records.h"
#include "web_service/operations.h"

namespace korvi::testbed {
namespace {

constexpr char const* kNewerEulaVersion = "4";
constexpr char const* kOfferedVersion = "2.16.0";

// A checksum of the same form that matches nothing the service serves.
std::string spoiled(std::string checksum) {
    if (checksum.empty()) {
        return std::string(64, '0');
    }
    checksum.front() = checksum.front() == '0' ? '1' : '0';
    return checksum;
}

}  // namespace

nlohmann::json getAppConfigAnswer(OperationCall const& call, UpdateSource const& update) {
    if (call.canned == "new-eula") {
        return {{"EULAVersion", kNewerEulaVersion}, {"NewApp", newAppRecord("", "", "", "")}};
    }
    if (call.canned == "new-app" || call.canned == "new-app-wrong-checksum") {
        std::string const checksum = call.canned == "new-app" ? update.sha256 : spoiled(update.sha256);
        return {{"EULAVersion", kEulaVersion},
                {"NewApp", newAppRecord(kOfferedVersion, update.fileUrl, checksum, "sha256")}};
    }
    return {{"EULAVersion", kEulaVersion}, {"NewApp", newAppRecord("", "", "", "")}};
}

}  // namespace korvi::testbed
