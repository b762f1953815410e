#pragma once

#include "browser/view_container.h"

namespace korvi::stream::test {

// A host view that counts what it was shown and whether it was let go. Engine thread only.
class RecordingView final : public browser::ViewContainerAdapter {
public:
    browser::ViewSize size() override { return {0, 320, 180}; }
    void onFrame(std::vector<std::uint8_t> const&) override { ++frames; }
    void destroy() override { ++destroyed; }

    int frames = 0;
    int destroyed = 0;
};

}  // namespace korvi::stream::test
