#include "browser/frame_converter.h"

#include <array>
#include <vector>

#include <gtest/gtest.h>

namespace korvi::browser {
namespace {

TEST(FrameConverter, StridesAndSizesFollowTheViewFormat) {
    struct Case {
        std::int32_t format;
        int targetStride;
        std::size_t frameSize;
    };
    for (auto const& c : {Case{0, 3840, 2764800}, Case{1, 5120, 3686400}, Case{2, 3840, 2764800},
                          Case{3, 5120, 3686400}, Case{4, 5120, 3686400}, Case{5, 5120, 3686400}}) {
        SCOPED_TRACE(c.format);
        ViewSize const size{c.format, 1280, 720};
        FrameConverter const converter(size);
        ASSERT_TRUE(converter.valid());
        EXPECT_EQ(converter.targetStride(), c.targetStride);
        EXPECT_EQ(converter.sourceStride(), 5120);
        EXPECT_EQ(converter.frameSize(), c.frameSize);
    }
}

TEST(FrameConverter, FormatsOutsideTheTableAndEmptySizesAreNotValid) {
    for (auto const& size : {ViewSize{6, 16, 16}, ViewSize{-1, 16, 16}, ViewSize{0, 0, 16}, ViewSize{0, 16, 0}}) {
        FrameConverter const converter(size);
        EXPECT_FALSE(converter.valid());
    }
}

TEST(FrameConverter, ABgraPixelComesOutInTheTargetByteOrder) {
    struct Case {
        std::int32_t format;
        std::vector<std::uint8_t> pixel;
    };
    // Blue 10, green 20, red 30, alpha 255.
    for (auto const& c : {Case{0, {30, 20, 10}}, Case{1, {30, 20, 10, 255}}, Case{2, {10, 20, 30}},
                          Case{3, {10, 20, 30, 255}}, Case{4, {255, 30, 20, 10}}, Case{5, {255, 10, 20, 30}}}) {
        SCOPED_TRACE(c.format);
        ViewSize const size{c.format, 8, 2};
        FrameConverter const converter(size);
        ASSERT_TRUE(converter.valid());
        std::vector<std::uint8_t> source;
        for (int pixel = 0; pixel < 16; ++pixel)
            source.insert(source.end(), {10, 20, 30, 255});
        auto const converted = converter.convert(source.data());
        ASSERT_EQ(converted.size(), 16 * c.pixel.size());
        for (std::size_t pixel = 0; pixel < 16; ++pixel)
            EXPECT_TRUE(std::equal(c.pixel.begin(), c.pixel.end(), converted.begin() + pixel * c.pixel.size()))
                << "pixel " << pixel;
    }
}

}  // namespace
}  // namespace korvi::browser
