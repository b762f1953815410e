// "saveResult": stores nothing; hands out identifiers and links derived from a running number.
#include <fmt/format.h>

#include "web_service/operations.h"
#include "web_service/records.h"

namespace korvi::testbed {

nlohmann::json saveResultAcceptance(OperationCall const& call, std::uint64_t resultId) {
    std::string const key = fmt::format("key-{}", resultId);
    // Links are never fetched; they only have to look like the service's.
    std::string const base = fmt::format("https://localhost/result/{}", key);
    return {{"Status", "OK"},
            {"GlobalStatus", "OK"},
            {"ResultId", resultId},
            {"ResultKey", key},
            {"Score", kSavedResultScore},
            {"ResultURL", base},
            {"SharePictureURL", base + "/share.png"},
            {"FBPictureURL", base + "/facebook.png"},
            {"TweetURL", base + "/tweet"},
            {"SavedDateTime", serviceDateTime()},
            {"ISP", geoIpNetwork(call.request).at("Name")}};
}

nlohmann::json saveResultRefusal(std::string const& status, std::optional<std::string> const& message) {
    nlohmann::json answer = {{"Status", status}, {"GlobalStatus", status}};
    if (message) {
        answer["Message"] = *message;
    }
    return answer;
}

}  // namespace korvi::testbed
