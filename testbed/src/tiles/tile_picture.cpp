#include "tiles/tile_picture.h"

#include <array>
#include <stdexcept>
#include <vector>

#include <zlib.h>

namespace korvi::testbed {
namespace {

// 3x5 glyphs for the digits and "/", one row a byte, bit 2 the left column.
constexpr std::array<std::array<std::uint8_t, 5>, 11> kGlyphs{{
    {7, 5, 5, 5, 7},  // 0
    {2, 6, 2, 2, 7},  // 1
    {7, 1, 7, 4, 7},  // 2
    {7, 1, 7, 1, 7},  // 3
    {5, 5, 7, 1, 1},  // 4
    {7, 4, 7, 1, 7},  // 5
    {7, 4, 7, 5, 7},  // 6
    {7, 1, 1, 1, 1},  // 7
    {7, 5, 7, 5, 7},  // 8
    {7, 5, 7, 1, 7},  // 9
    {1, 1, 2, 4, 4},  // /
}};

struct Rgb {
    std::uint8_t r, g, b;
};

class Canvas {
public:
    Canvas() : m_pixels(static_cast<std::size_t>(kTileSide) * kTileSide) {}

    void fill(int x0, int y0, int w, int h, Rgb colour) {
        for (int y = std::max(y0, 0); y < std::min(y0 + h, kTileSide); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x0 + w, kTileSide); ++x) {
                m_pixels[static_cast<std::size_t>(y) * kTileSide + x] = colour;
            }
        }
    }

    // Text of digits and "/" centred at row `top`, each glyph cell `cell` pixels.
    void text(std::string_view text, int top, int cell, Rgb colour) {
        int const advance = 4 * cell;
        int x = (kTileSide - static_cast<int>(text.size()) * advance + cell) / 2;
        for (char c : text) {
            auto const& glyph = kGlyphs[c == '/' ? 10 : c - '0'];
            for (int row = 0; row < 5; ++row) {
                for (int column = 0; column < 3; ++column) {
                    if (glyph[row] & (4 >> column)) {
                        fill(x + column * cell, top + row * cell, cell, cell, colour);
                    }
                }
            }
            x += advance;
        }
    }

    // Filtered scan lines (filter byte 0) as a PNG's image data wants them.
    std::string scanLines() const {
        std::string raw;
        raw.reserve(static_cast<std::size_t>(kTileSide) * (kTileSide * 3 + 1));
        for (int y = 0; y < kTileSide; ++y) {
            raw.push_back('\0');
            for (int x = 0; x < kTileSide; ++x) {
                auto const& p = m_pixels[static_cast<std::size_t>(y) * kTileSide + x];
                raw.push_back(static_cast<char>(p.r));
                raw.push_back(static_cast<char>(p.g));
                raw.push_back(static_cast<char>(p.b));
            }
        }
        return raw;
    }

private:
    std::vector<Rgb> m_pixels;
};

void appendBigEndian(std::string& out, std::uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<char>((value >> shift) & 0xff));
    }
}

void appendChunk(std::string& png, std::string_view type, std::string_view data) {
    appendBigEndian(png, static_cast<std::uint32_t>(data.size()));
    std::string typed(type);
    typed.append(data);
    png.append(typed);
    auto const crc = crc32(0, reinterpret_cast<Bytef const*>(typed.data()), static_cast<uInt>(typed.size()));
    appendBigEndian(png, static_cast<std::uint32_t>(crc));
}

// Deflate with the given window bits: 15 gives a zlib stream, 31 a gzip member.
std::string deflateWith(std::string_view input, int windowBits) {
    z_stream stream{};
    if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    std::string out(deflateBound(&stream, static_cast<uLong>(input.size())) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
    stream.avail_in = static_cast<uInt>(input.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = static_cast<uInt>(out.size());
    int const status = deflate(&stream, Z_FINISH);
    out.resize(stream.total_out);
    deflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw std::runtime_error("deflate did not finish");
    }
    return out;
}

}  // namespace

std::string drawTilePng(std::uint32_t zoom, std::uint32_t x, std::uint32_t y) {
    Canvas canvas;
    bool const odd = ((x + y) % 2) != 0;
    canvas.fill(0, 0, kTileSide, kTileSide, odd ? Rgb{214, 230, 206} : Rgb{232, 240, 226});
    Rgb const line{150, 170, 150};
    canvas.fill(0, 0, kTileSide, 1, line);
    canvas.fill(0, 0, 1, kTileSide, line);
    Rgb const ink{60, 70, 60};
    canvas.text(std::to_string(zoom), 88, 6, ink);
    canvas.text(std::to_string(x) + "/" + std::to_string(y), 136, 4, ink);

    std::string png("\x89PNG\r\n\x1a\n", 8);
    std::string header;
    appendBigEndian(header, kTileSide);
    appendBigEndian(header, kTileSide);
    header.append({8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter method, no interlace
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", deflateWith(canvas.scanLines(), 15));
    appendChunk(png, "IEND", {});
    return png;
}

std::string gzipCompress(std::string_view body) {
    return deflateWith(body, 31);
}

}  // namespace korvi::testbed
