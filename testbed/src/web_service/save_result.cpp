// "saveResult": stores nothing; hands out identifiers, links derived from a
// running number, and the statistics and records of the caller's area and country.
#include <fmt/format.h>

#include "web_service/operations.h"
#include "web_service/records.h"

namespace korvi::testbed {

namespace {

// The service writes the dates of its statistics and records as "YYYY-MM-DDThh:mm:ss".
constexpr char const* kStatsDate = "2026-11-30T08:00:00";
constexpr char const* kEpochDate = "1970-01-01T00:00:00";

nlohmann::json statsRow(std::string const& isp, std::string const& colour, int samples, double download, double score,
                        double browse, double stream) {
    return {{"UpdateDate", kStatsDate},  {"Samples", samples},    {"ISP", isp},
            {"ISPColor", colour},        {"ScoreAvg", score},     {"DownloadAvg", download},
            {"UploadAvg", download / 4}, {"BrowsePRAvg", browse}, {"StreamPRAvg", stream}};
}

// Five providers of the area and four of the country, averages in kbit/s and percent.
nlohmann::json localStats() {
    return nlohmann::json::array({statsRow("Fibre Nord", "#E95419", 1520, 412000, 1210, 92.5, 88),
                                  statsRow("Cable Est", "#52AB35", 830, 198500, 940, 81, 76.5),
                                  statsRow("Ligne Sud", "#11619E", 410, 64200, 610, 66, 58),
                                  statsRow("Radio Ouest", "#F7B134", 95, 31800, 420, 47.5, 39),
                                  statsRow("Satellite Centre", "#E30C2B", 12, 18900, 250, 31, 22)});
}

nlohmann::json countryStats() {
    return nlohmann::json::array({statsRow("Fibre Nord", "#E95419", 48210, 386000, 1180, 90, 86),
                                  statsRow("Cable Est", "#52AB35", 30544, 205300, 960, 82.5, 77),
                                  statsRow("Ligne Sud", "#11619E", 12087, 71500, 640, 68, 61),
                                  statsRow("Radio Ouest", "#F7B134", 3311, 29400, 400, 45, 41)});
}

nlohmann::json record(std::string const& isp, double value, char const* date = kStatsDate) {
    return {{"Date", date}, {"ISP", isp}, {"Value", value}};
}

// The region's and the country's records of the kind uploaded, in the unit the kind compares:
// a full test's score in points, a browse or streaming test's rate in percent, any speed
// test's download in kbit/s.
struct Records {
    double local;
    double country;
};

Records recordsOfKind(nlohmann::json const& body) {
    auto const type = body.find("type");
    std::string const kind = type != body.end() && type->is_string() ? type->get<std::string>() : "";
    if (kind == "full")
        return {1490, 1535};
    if (kind == "browse")
        return {97.5, 98.5};
    if (kind == "streaming")
        return {96, 99};
    return {912000, 950000};
}

// The named variants a test chooses with ws_answer's "canned".
void applyVariant(nlohmann::json& answer, std::string const& canned, Records const& records) {
    if (canned == "stats-empty-name") {
        answer["StatsAal1"][1]["ISP"] = "";
        answer["StatsCountry"][2]["ISP"] = "";
    } else if (canned == "stats-never-updated") {
        answer["RecordAal1"] = record("Fibre Nord", records.local, kEpochDate);
        answer["RecordCountry"] = record("Fibre Nord", records.country, kEpochDate);
    } else if (canned == "stats-empty") {
        answer["StatsAal1"] = nlohmann::json::array();
        answer["StatsCountry"] = nlohmann::json::array();
        answer["RecordAal1"] = nlohmann::json::array();
        answer["RecordCountry"] = nlohmann::json::array();
    }
}

}  // namespace

nlohmann::json saveResultAcceptance(OperationCall const& call, std::uint64_t resultId) {
    std::string const key = fmt::format("key-{}", resultId);
    // The links lead back to this listener, which serves the pictures.
    std::string const origin = call.request.scheme + "://" + call.request.header("Host").value_or("127.0.0.1");
    std::string const page = fmt::format("{}/result/{}", origin, key);
    Records const records = recordsOfKind(call.body);
    nlohmann::json answer = {{"Status", "OK"},
                             {"GlobalStatus", "OK"},
                             {"ResultId", resultId},
                             {"ResultKey", key},
                             {"Score", kSavedResultScore},
                             {"ResultURL", page},
                             {"SharePictureURL", origin + "/pictures/600x315.png"},
                             {"FBPictureURL", origin + "/pictures/1200x630.png"},
                             {"TweetURL", page + "/tweet"},
                             {"SavedDateTime", serviceDateTime()},
                             {"ISP", geoIpNetwork(call.request).at("Name")},
                             {"StatsAal1", localStats()},
                             {"StatsCountry", countryStats()},
                             {"RecordAal1", record("Fibre Nord", records.local)},
                             {"RecordCountry", record("Fibre Nord", records.country)}};
    applyVariant(answer, call.canned, records);
    return answer;
}

nlohmann::json saveResultRefusal(std::string const& status, std::optional<std::string> const& message) {
    nlohmann::json answer = {{"Status", status}, {"GlobalStatus", status}};
    if (message) {
        answer["Message"] = *message;
    }
    return answer;
}

}  // namespace korvi::testbed
