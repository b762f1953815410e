#pragma once

#include <cstdint>
#include <span>

#include "runtime/export.h"

namespace korvi {

// The packed one-plane pixel formats a container may ask for, by their index.
enum class PixelFormat : std::uint32_t {
    RGB24 = 0,
    RGBA = 1,
    BGR24 = 2,
    BGRA = 3,
    ARGB = 4,
    ABGR = 5,
};

// What a container shows: frames of `width` x `height` pixels in `format` (a
// PixelFormat index), rows top to bottom with no padding between them.
struct ViewSize {
    std::uint32_t format = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// A frame target the host supplies for the browse and stream views. The engine
// calls size() first, then onFrame any number of times, then destroy() once, all
// on the engine thread.
class KORVI_EXPORT ViewContainer {
public:
    virtual ViewSize size() = 0;
    // The buffer is the engine's and lives only for the call.
    virtual void onFrame(std::span<std::uint8_t const> frame) = 0;
    // The engine is done with the container; the host releases it.
    virtual void destroy() = 0;

protected:
    ~ViewContainer() = default;
};

}  // namespace korvi
