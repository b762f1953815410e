#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace korvi::browser {

// A host view's pixel format index and size.
struct ViewSize {
    std::int32_t format = 0;  // 0 RGB24, 1 RGBA, 2 BGR24, 3 BGRA, 4 ARGB, 5 ABGR
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The engine's side of a host's frame target. Engine thread only.
class ViewContainerAdapter {
public:
    virtual ViewSize size() = 0;
    // One converted frame: width x height pixels of the size's format, rows unpadded.
    virtual void onFrame(std::vector<std::uint8_t> const& pixels) = 0;
    // The engine is done with the container; frees the adapter too.
    virtual void destroy() = 0;

protected:
    virtual ~ViewContainerAdapter() = default;
};

// Hands a container back (its destroy) when its owner lets go of it, however that
// owner's work ends.
struct DestroyViewContainer {
    void operator()(ViewContainerAdapter* container) const { container->destroy(); }
};
using ViewContainerHandle = std::unique_ptr<ViewContainerAdapter, DestroyViewContainer>;

// Asks the host for a container of this size (0 x 0: the host's choice); none when it has none.
using ViewContainerProvider = std::function<ViewContainerAdapter*(std::uint32_t width, std::uint32_t height)>;

}  // namespace korvi::browser
