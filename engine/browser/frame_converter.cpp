#include "browser/frame_converter.h"

#include <array>
#include <climits>
#include <cstring>

namespace korvi::browser {
namespace {

// Where each byte of a target pixel comes from in the source's B, G, R, A: the
// same size in every format, so converting is a reordering of bytes.
template <int... kFrom>
void reorder(std::uint8_t const* source, std::uint8_t* target, std::size_t pixels) {
    constexpr std::array<int, sizeof...(kFrom)> from{kFrom...};
    for (std::size_t pixel = 0; pixel < pixels; ++pixel, source += 4, target += from.size()) {
        for (std::size_t byte = 0; byte < from.size(); ++byte)
            target[byte] = source[from[byte]];
    }
}

void copy(std::uint8_t const* source, std::uint8_t* target, std::size_t pixels) {
    std::memcpy(target, source, 4 * pixels);
}

struct TargetFormat {
    void (*convert)(std::uint8_t const* source, std::uint8_t* target, std::size_t pixels);
    int bytesPerPixel;
};

// By the host's format index: RGB24, RGBA, BGR24, BGRA, ARGB, ABGR.
constexpr std::array<TargetFormat, 6> kTargetFormats{{
    {reorder<2, 1, 0>, 3},
    {reorder<2, 1, 0, 3>, 4},
    {reorder<0, 1, 2>, 3},
    {copy, 4},
    {reorder<3, 2, 1, 0>, 4},
    {reorder<3, 0, 1, 2>, 4},
}};

}  // namespace

FrameConverter::FrameConverter(ViewSize const& size) : m_size(size) {
    // Any other index, or a size no picture has (empty, or past what a frame's byte count
    // holds), leaves the converter invalid.
    if (size.format < 0 || static_cast<std::size_t>(size.format) >= kTargetFormats.size() || size.width == 0 ||
        size.height == 0 || (std::uint64_t{size.width} + 128) * (std::uint64_t{size.height} + 128) >= INT_MAX / 8)
        return;
    auto const target = kTargetFormats[static_cast<std::size_t>(size.format)];
    m_targetStride = target.bytesPerPixel * static_cast<int>(size.width);
    m_sourceStride = 4 * static_cast<int>(size.width);
    m_frameSize = static_cast<std::size_t>(m_targetStride) * size.height;
}

std::vector<std::uint8_t> FrameConverter::convert(std::uint8_t const* pixels) const {
    std::vector<std::uint8_t> converted(m_frameSize, 0);
    if (valid())
        kTargetFormats[static_cast<std::size_t>(m_size.format)].convert(
            pixels, converted.data(), static_cast<std::size_t>(m_size.width) * m_size.height);
    return converted;
}

}  // namespace korvi::browser
