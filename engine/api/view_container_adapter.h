#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "browser/view_container.h"
#include "process/view_container.h"

namespace korvi::api {

// Hands a host's container back to the host (its destroy) through the host-call guard.
struct HandBackToHost {
    void operator()(ViewContainer* container) const;
};
// A host's container, handed back however its owner's work ends.
using HostViewContainer = std::unique_ptr<ViewContainer, HandBackToHost>;

// The engine's owner of one host container: each operation goes to the host's
// through the host-call guard, and destroy() frees the adapter, which hands the
// container back.
class ViewContainerAdapter final : public browser::ViewContainerAdapter {
public:
    explicit ViewContainerAdapter(HostViewContainer container) : m_container(std::move(container)) {}
    ViewContainerAdapter(ViewContainerAdapter const&) = delete;
    ViewContainerAdapter& operator=(ViewContainerAdapter const&) = delete;

    browser::ViewSize size() override;
    void onFrame(std::vector<std::uint8_t> const& pixels) override;
    // Hands the container back to the host and frees this adapter.
    void destroy() override;

private:
    ~ViewContainerAdapter() override = default;

    HostViewContainer m_container;
};

}  // namespace korvi::api
