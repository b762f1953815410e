// The records the account operations answer with, in the keys of the desktop
// program's messages: token times, the user with its statistics, the application
// information, history records, addresses and the newest program.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace korvi::testbed {

// Where the newest program is offered: its address on the https listener and the
// SHA-256 (hex) of what is served there, empty while nothing is.
struct UpdateSource {
    std::string fileUrl;
    std::string sha256;
};

// "RemainingTime", "SafetyInterval" and "RetryInterval", in seconds.
struct TokenTimes {
    std::uint64_t remaining = 0;
    std::uint64_t safety = 0;
    std::uint64_t retry = 0;
};

inline constexpr TokenTimes kDefaultTokenTimes{3600, 300, 30};
// Renewed a few seconds after it is handed out.
inline constexpr TokenTimes kShortTokenTimes{5, 2, 1};
// No lifetime at all: nothing to store, retried at once.
inline constexpr TokenTimes kZeroTokenTimes{0, 0, 0};
// Sixty days: beyond a 32-bit count of milliseconds.
inline constexpr TokenTimes kLongTokenTimes{60 * 24 * 3600, 300, 30};

// The terms version the service asks consent for unless an answer says otherwise.
inline constexpr std::string_view kEulaVersion = "3";

nlohmann::json tokenRecord(std::string const& token, TokenTimes times);
// "User": the account's record with its test counters ("Stats") and this device ("Device").
nlohmann::json userRecord(std::string const& identity);
// "Application" of a hello answer.
nlohmann::json applicationRecord();
// One "MissingResults" entry: a result of the given "Type" ("full", "speed", "streaming", "browse").
nlohmann::json historyRecord(std::uint64_t id, std::string_view type);
// The records of the "history-variety" answer: each kind, each network type, an
// IPv6 address, records that lack keys, several watched videos and browsed URLs.
nlohmann::json historyVarietyRecords();
// A reverse-geocoding answer; with `utf8` its texts carry letters beyond ASCII, unescaped.
nlohmann::json addressRecord(bool utf8);
// "NewApp" of a configuration answer.
nlohmann::json newAppRecord(std::string const& version, std::string const& fileUrl, std::string const& checksum,
                            std::string const& checksumType);

}  // namespace korvi::testbed
