#pragma once

#include <optional>

#include "network/http/ip_address.h"
#include "runtime/async/resume_reason.h"
#include "runtime/async/task.h"

namespace korvi::detection {

// The network-information side of a network change, as the engine process drives
// it; tests of the process give their own.
class NetworkInformation {
public:
    virtual ~NetworkInformation() = default;

    // Starts an update for the default interface's families (absent: none); does not wait.
    virtual void update(std::optional<network::http::IpFamily> families) = 0;
    // Joins the running update and gives how it ended; finished when none runs.
    virtual async::Task<async::ResumeReason> result() = 0;
};

}  // namespace korvi::detection
