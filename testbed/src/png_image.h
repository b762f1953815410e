// PNG files from RGBA pixels, without a compression library: the image data
// goes in stored (uncompressed) deflate blocks, which every decoder reads.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::testbed {

struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;  // width * height * 4 bytes, rows top to bottom

    RgbaImage(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h * 4, 0) {}
    void set(int x, int y, std::uint32_t rgba);
};

std::string encodePng(RgbaImage const& image);

}  // namespace korvi::testbed
