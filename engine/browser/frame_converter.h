#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "browser/view_container.h"

namespace korvi::browser {

// Turns the browser's BGRA frames into the host view's format at the same size.
// convert runs on the browser's thread only.
class FrameConverter {
public:
    explicit FrameConverter(ViewSize const& size);

    bool valid() const { return m_frameSize > 0; }
    // `pixels` holds height rows of 4 x width bytes.
    std::vector<std::uint8_t> convert(std::uint8_t const* pixels) const;

    int targetStride() const { return m_targetStride; }
    int sourceStride() const { return m_sourceStride; }
    std::size_t frameSize() const { return m_frameSize; }

private:
    ViewSize m_size;
    int m_targetStride = 0;
    int m_sourceStride = 0;
    std::size_t m_frameSize = 0;
};

}  // namespace korvi::browser
