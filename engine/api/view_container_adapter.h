#pragma once

#include <cstdint>
#include <vector>

#include "browser/view_container.h"
#include "runtime/process/view_container.h"

namespace korvi::api {

// The engine's owner of one host container: each operation goes to the host's
// through the host-call guard, and destroy() also frees the adapter.
class ViewContainerAdapter final : public browser::ViewContainerAdapter {
public:
    explicit ViewContainerAdapter(ViewContainer* container) : m_container(container) {}
    ViewContainerAdapter(ViewContainerAdapter const&) = delete;
    ViewContainerAdapter& operator=(ViewContainerAdapter const&) = delete;

    browser::ViewSize size() override;
    void onFrame(std::vector<std::uint8_t> const& pixels) override;
    // Hands the container back to the host and frees this adapter.
    void destroy() override;

private:
    ~ViewContainerAdapter() override = default;

    ViewContainer* m_container;
};

}  // namespace korvi::api
