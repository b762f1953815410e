#pragma once

#include <cstdint>
#include <string>

#include "runtime/json/value.h"

// The data that the web stream page sends with its events. Every reader looks its
// keys up strictly: a missing key throws the JSON library's out-of-range error, a
// refused value its type error or the "stoll"/"stold" errors of the number rule.
namespace korvi::stream {

struct SetConfigEventData {
    std::int32_t durationLimit = 0;  // ms
};

struct StreamInfoEventData {
    std::int16_t width = 0;
    std::int16_t height = 0;
    std::string host;
    std::string codec;
    std::string codecId;
    std::string mime;
    std::uint8_t fps = 0;
};

struct ProgressEventData {
    double globalProgress = 0;  // percent
    double currentPlayingProgress = 0;
    double currentLoadingProgress = 0;
    std::int64_t bytesTransferred = 0;
    std::int32_t durationLimit = 0;  // ms
};

struct TimeBeforeNextResolutionEventData {
    std::int32_t wait = 0;  // ms
};

void readSetConfigEventData(json::Value const& object, SetConfigEventData& record);
void readStreamInfoEventData(json::Value const& object, StreamInfoEventData& record);
void readProgressEventData(json::Value const& object, ProgressEventData& record);
void readTimeBeforeNextResolutionEventData(json::Value const& object, TimeBeforeNextResolutionEventData& record);

}  // namespace korvi::stream
