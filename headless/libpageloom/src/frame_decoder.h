// Turns a screencast frame (base64 PNG) into the pixels the listener reads.
#pragma once

#include <cstdint>
#include <expected>
#include <string_view>
#include <vector>

namespace pageloom::detail {

enum class FrameDecodeError {
    Undecodable,  // not base64, or not a PNG image
    WrongSize,    // decoded, but not the window's size
};

// Blue, green, red, alpha rows of width * 4 bytes, exactly width by height.
std::expected<std::vector<std::uint8_t>, FrameDecodeError> decodeFrame(std::string_view base64Png, std::uint32_t width,
                                                                       std::uint32_t height);

// Undecodable when the text is not base64.
std::expected<std::vector<std::uint8_t>, FrameDecodeError> decodeBase64(std::string_view text);

}  // namespace pageloom::detail
