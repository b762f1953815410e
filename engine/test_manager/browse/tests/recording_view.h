#pragma once

#include <cstdint>
#include <vector>

#include "browser/view_container.h"

namespace korvi::browse::test {

// A host view that keeps count of what it was shown. Engine thread only.
class RecordingView final : public browser::ViewContainerAdapter {
public:
    explicit RecordingView(browser::ViewSize size) : m_size(size) {}
    ~RecordingView() override = default;

    browser::ViewSize size() override { return m_size; }
    void onFrame(std::vector<std::uint8_t> const& pixels) override {
        ++frames;
        lastFrameSize = pixels.size();
    }
    void destroy() override { ++destroyed; }

    int frames = 0;
    std::size_t lastFrameSize = 0;
    int destroyed = 0;

private:
    browser::ViewSize m_size;
};

}  // namespace korvi::browse::test
