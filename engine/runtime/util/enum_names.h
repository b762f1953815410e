#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace korvi::util {

// The web service exchanges these enumerations by name: a value is the position of
// its name in the enumeration's table. The tables' order is part of the wire format
// and of the results stored in the engine database: append only.

enum class PlatformType : std::int32_t { ios, android, wp, qt, webHtml5, desktop };
enum class NetworkType : std::int32_t { mobile, wifi, ethernet, other };
enum class WebServiceTestType : std::int32_t {
    full,
    speed,
    browse,
    streaming,
    speedDownload,
    speedDownloadFile,
    speedUpload,
    speedUploadFile,
    speedLatency,
};
enum class PoolStatus : std::int32_t { poolFoundOk, poolNotFound, disabled };
enum class StreamFetchMode : std::int32_t { none, legacy, browser };
enum class StreamMode : std::int32_t { player, browser };
enum class PoolType : std::int32_t { os, ps, cs, ios, ips };
enum class UrlScheme : std::int32_t { http, https, ws, wss };
enum class LocationSource : std::int32_t { geoip, network, gps, user };
enum class TestStatus : std::int32_t {
    ok,
    cancelled,
    error,
    failed,
    timeout,
    netDown,
    netChanged,
    skip,
    aborted,
    fcpTimeout,
    disabled,
};
enum class FeatureStatus : std::int32_t { disabled, ok };
enum class StreamProvider : std::int32_t { none, url, youtube };
enum class LatencyProtocol : std::int32_t { tcpEc, tcpOc };
enum class HttpMethod : std::int32_t { get, post };

// The name table of each enumeration, in value order.
template <typename E>
struct EnumNames;

#define KORVI_ENUM_NAMES(E, ...)                                                                                       \
    template <>                                                                                                        \
    struct EnumNames<E> {                                                                                              \
        static constexpr auto kNames = std::to_array<std::string_view>({__VA_ARGS__});                                 \
    }

KORVI_ENUM_NAMES(PlatformType, "ios", "android", "wp", "qt", "web-html5", "desktop");
KORVI_ENUM_NAMES(NetworkType, "mobile", "wifi", "ethernet", "other");
KORVI_ENUM_NAMES(WebServiceTestType, "full", "speed", "browse", "streaming", "speedDownload", "speedDownloadFile",
                 "speedUpload", "speedUploadFile", "speedLatency");
KORVI_ENUM_NAMES(PoolStatus, "POOL_FOUND_OK", "POOL_NOT_FOUND", "DISABLED");
KORVI_ENUM_NAMES(StreamFetchMode, "none", "legacy", "browser");
KORVI_ENUM_NAMES(StreamMode, "player", "browser");
KORVI_ENUM_NAMES(PoolType, "os", "ps", "cs", "ios", "ips");
KORVI_ENUM_NAMES(UrlScheme, "http", "https", "ws", "wss");
KORVI_ENUM_NAMES(LocationSource, "geoip", "network", "gps", "user");
KORVI_ENUM_NAMES(TestStatus, "OK", "Cancelled", "Error", "Failed", "Timeout", "NetDown", "NetChanged", "Skip",
                 "Aborted", "FCPTimeout", "Disabled");
KORVI_ENUM_NAMES(FeatureStatus, "DISABLED", "OK");
KORVI_ENUM_NAMES(StreamProvider, "none", "url", "youtube");
KORVI_ENUM_NAMES(LatencyProtocol, "tcp-ec", "tcp-oc");
KORVI_ENUM_NAMES(HttpMethod, "GET", "POST");

#undef KORVI_ENUM_NAMES

template <typename E>
concept NamedEnum = requires {
    EnumNames<E>::kNames;
};

// The name of a value, or nothing for a value outside the table (negatives included).
template <NamedEnum E>
std::optional<std::string> tryEnumToName(E value) {
    auto const position = static_cast<std::uint32_t>(value);
    if (position >= EnumNames<E>::kNames.size()) {
        return std::nullopt;
    }
    return std::string(EnumNames<E>::kNames[position]);
}

// The value whose name equals `name` exactly (case and length), or nothing.
template <NamedEnum E>
std::optional<E> tryEnumFromName(std::string const& name) {
    auto const& names = EnumNames<E>::kNames;
    for (std::size_t position = 0; position < names.size(); ++position) {
        if (names[position] == name) {
            return static_cast<E>(position);
        }
    }
    return std::nullopt;
}

// Writes the value's name; throws std::out_of_range "no name from enum: {}" before
// touching `json` when the value is outside the table.
template <NamedEnum E>
void enumToName(nlohmann::json& json, const E& value) {
    auto name = tryEnumToName(value);
    if (!name) {
        throw std::out_of_range(fmt::format("no name from enum: {}", static_cast<std::int32_t>(value)));
    }
    json = std::move(*name);
}

// Reads a value from its name. A JSON value that is no string fails with the JSON
// library's type error; an unknown name throws std::out_of_range "no enum from name: {}".
// `value` is left as it was on failure.
template <NamedEnum E>
void enumFromName(nlohmann::json const& json, E& value) {
    auto const name = json.get<std::string>();
    auto const found = tryEnumFromName<E>(name);
    if (!found) {
        throw std::out_of_range(fmt::format("no enum from name: {}", name));
    }
    value = *found;
}

// The JSON library finds these by argument-dependent lookup, so member assignment and
// value extraction (`json = value`, `json.get<E>()`, lists of E) travel by name rather
// than through the library's own number conversion for enumerations: taking the
// concrete JSON type makes them more specialised than the library's templates.
template <NamedEnum E>
void to_json(nlohmann::json& json, const E& value) {
    enumToName(json, value);
}

template <NamedEnum E>
void from_json(nlohmann::json const& json, E& value) {
    enumFromName(json, value);
}

}  // namespace korvi::util
