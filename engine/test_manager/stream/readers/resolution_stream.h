#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "runtime/util/url.h"

namespace korvi::stream {

// One resolution's encoded stream as the stream list gave it. A default entry
// (empty texts, no URL, zero sizes) stands for a resolution the list lacks.
struct ResolutionStream {
    std::string codecId;
    std::string codecName;
    std::optional<std::string> codec;
    std::optional<std::string> codecFeatures;
    std::uint8_t fps = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::optional<util::Url> url;
    std::optional<std::string> manifest;
};

// Streams by resolution height, lowest first.
using ResolutionStreams = std::map<std::uint16_t, ResolutionStream>;

}  // namespace korvi::stream
