// Map tiles drawn on the fly: each shows its own zoom, x and y, so a picture of a
// tiled map tells which tiles were asked and where they were placed.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace korvi::testbed {

inline constexpr int kTileSide = 256;

// A 256x256 PNG reading its zoom over "x/y", tinted by the tile's parity.
std::string drawTilePng(std::uint32_t zoom, std::uint32_t x, std::uint32_t y);

// The body compressed as a gzip member.
std::string gzipCompress(std::string_view body);

}  // namespace korvi::testbed
