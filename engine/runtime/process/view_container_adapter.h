#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>

#include "runtime/process/view_container.h"

namespace korvi::process {

// The engine's owner of one host container: each operation goes to the host's
// through the host-call guard, and destroy() also frees the adapter.
class ViewContainerAdapter {
public:
    explicit ViewContainerAdapter(ViewContainer* container) : m_container(container) {}
    ViewContainerAdapter(ViewContainerAdapter const&) = delete;
    ViewContainerAdapter& operator=(ViewContainerAdapter const&) = delete;

    ViewSize size();
    void onFrame(std::span<std::uint8_t const> frame);
    // Hands the container back to the host and frees this adapter.
    void destroy();

private:
    ~ViewContainerAdapter() = default;

    ViewContainer* m_container;
};

// Releases an adapter the only way it may be: through destroy().
struct ViewContainerRelease {
    void operator()(ViewContainerAdapter* adapter) const { adapter->destroy(); }
};
using ViewContainerHandle = std::unique_ptr<ViewContainerAdapter, ViewContainerRelease>;

// Asks the attached host delegate for a container of this width and height; none
// when there is no delegate or it gives none.
using ViewContainerProvider = std::function<ViewContainerHandle(std::uint32_t width, std::uint32_t height)>;

}  // namespace korvi::process
