#include "browser/frame_converter.h"

#include <array>
#include <climits>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace korvi::browser {
namespace {

struct TargetFormat {
    AVPixelFormat format;
    int bytesPerPixel;
};

// By the host's format index.
constexpr std::array<TargetFormat, 6> kTargetFormats{{
    {AV_PIX_FMT_RGB24, 3},
    {AV_PIX_FMT_RGBA, 4},
    {AV_PIX_FMT_BGR24, 3},
    {AV_PIX_FMT_BGRA, 4},
    {AV_PIX_FMT_ARGB, 4},
    {AV_PIX_FMT_ABGR, 4},
}};

}  // namespace

FrameConverter::FrameConverter(ViewSize const& size) : m_size(size) {
    // Any other index, or a size the scaler cannot take, leaves the converter invalid.
    if (size.format < 0 || static_cast<std::size_t>(size.format) >= kTargetFormats.size() || size.width == 0 ||
        size.height == 0 || size.width > INT_MAX / 4 || size.height > INT_MAX)
        return;
    auto const target = kTargetFormats[static_cast<std::size_t>(size.format)];
    auto const width = static_cast<int>(size.width);
    auto const height = static_cast<int>(size.height);
    m_context = sws_getContext(width, height, AV_PIX_FMT_BGRA, width, height, target.format, SWS_FAST_BILINEAR, nullptr,
                               nullptr, nullptr);
    m_targetStride = target.bytesPerPixel * width;
    m_sourceStride = 4 * width;
    auto const bytes = av_image_get_buffer_size(target.format, width, height, 1);
    m_frameSize = bytes > 0 ? static_cast<std::size_t>(bytes) : 0;
}

FrameConverter::~FrameConverter() {
    sws_freeContext(m_context);
}

std::vector<std::uint8_t> FrameConverter::convert(std::uint8_t const* pixels) const {
    std::vector<std::uint8_t> converted(m_frameSize, 0);
    std::uint8_t const* const source[] = {pixels, nullptr, nullptr, nullptr};
    int const sourceStride[] = {m_sourceStride, 0, 0, 0};
    std::uint8_t* const target[] = {converted.data(), nullptr, nullptr, nullptr};
    int const targetStride[] = {m_targetStride, 0, 0, 0};
    sws_scale(m_context, source, sourceStride, 0, static_cast<int>(m_size.height), target, targetStride);
    return converted;
}

}  // namespace korvi::browser
