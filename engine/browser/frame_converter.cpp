#include "browser/frame_converter.h"

#include <array>
#include <bit>
#include <climits>
#include <cstring>

namespace korvi::browser {
namespace {

// Every format has the source's size, so converting reorders bytes. A pixel is
// read as one little-endian word: B in the lowest byte, then G, R, A.
static_assert(std::endian::native == std::endian::little);

std::uint32_t load(std::uint8_t const* at) {
    std::uint32_t word;
    std::memcpy(&word, at, 4);
    return word;
}

void store(std::uint8_t* at, std::uint32_t word) {
    std::memcpy(at, &word, 4);
}

std::uint32_t keep(std::uint32_t bgra) {
    return bgra;
}

// B and R trade places.
std::uint32_t swapBlueRed(std::uint32_t bgra) {
    return (bgra & 0xFF00FF00U) | ((bgra >> 16) & 0xFFU) | ((bgra & 0xFFU) << 16);
}

// Shifts and masks rather than a byte swap, so that four pixels go in one vector step.
std::uint32_t toArgb(std::uint32_t bgra) {
    return (bgra >> 24) | ((bgra >> 8) & 0xFF00U) | ((bgra << 8) & 0xFF0000U) | (bgra << 24);
}

std::uint32_t toAbgr(std::uint32_t bgra) {
    return (bgra << 8) | (bgra >> 24);
}

// Four pixels at a time in straight code, which the compiler turns into vector steps.
template <std::uint32_t (*kReorder)(std::uint32_t)>
void fourBytes(std::uint8_t const* source, std::uint8_t* target, std::size_t pixels) {
    std::size_t pixel = 0;
    for (; pixel + 4 <= pixels; pixel += 4, source += 16, target += 16) {
        std::uint32_t words[4];
        std::memcpy(words, source, 16);
        for (std::uint32_t& word : words)
            word = kReorder(word);
        std::memcpy(target, words, 16);
    }
    for (; pixel < pixels; ++pixel, source += 4, target += 4)
        store(target, kReorder(load(source)));
}

// The three low bytes of each reordered word; four pixels at a time fill three words.
template <std::uint32_t (*kReorder)(std::uint32_t)>
void threeBytes(std::uint8_t const* source, std::uint8_t* target, std::size_t pixels) {
    std::size_t pixel = 0;
    for (; pixel + 4 <= pixels; pixel += 4, source += 16, target += 12) {
        std::uint32_t const p0 = kReorder(load(source));
        std::uint32_t const p1 = kReorder(load(source + 4));
        std::uint32_t const p2 = kReorder(load(source + 8));
        std::uint32_t const p3 = kReorder(load(source + 12));
        store(target, (p0 & 0xFFFFFFU) | (p1 << 24));
        store(target + 4, ((p1 >> 8) & 0xFFFFU) | (p2 << 16));
        store(target + 8, ((p2 >> 16) & 0xFFU) | (p3 << 8));
    }
    for (; pixel < pixels; ++pixel, source += 4, target += 3) {
        std::uint32_t const word = kReorder(load(source));
        target[0] = static_cast<std::uint8_t>(word);
        target[1] = static_cast<std::uint8_t>(word >> 8);
        target[2] = static_cast<std::uint8_t>(word >> 16);
    }
}

struct TargetFormat {
    void (*convert)(std::uint8_t const* source, std::uint8_t* target, std::size_t pixels);
    int bytesPerPixel;
};

// By the host's format index: RGB24, RGBA, BGR24, BGRA, ARGB, ABGR.
constexpr std::array<TargetFormat, 6> kTargetFormats{{
    {threeBytes<swapBlueRed>, 3},
    {fourBytes<swapBlueRed>, 4},
    {threeBytes<keep>, 3},
    {fourBytes<keep>, 4},
    {fourBytes<toArgb>, 4},
    {fourBytes<toAbgr>, 4},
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
