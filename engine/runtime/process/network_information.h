#pragma once

#include <cstdint>

#include "model/core/network_model.h"
#include "runtime/async/task.h"

namespace korvi::process {

// The network-information side of a network change, as the refresh drives it. Its
// waits are children of the process: cancelling the process must end every result(),
// since a detached wait on it refers to the process.
class NetworkInformation {
public:
    virtual ~NetworkInformation() = default;

    // Restarts the network-information requests for this network; does not wait.
    virtual void update(model::NetworkModel const& network) = 0;
    // Joins the running update: 0 once it succeeded, any other value otherwise.
    virtual utils::event_loop::Task<std::int32_t> result() = 0;
};

}  // namespace korvi::process
