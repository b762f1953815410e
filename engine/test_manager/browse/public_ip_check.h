#pragma once

#include <functional>
#include <string>

#include "model/core/network_model.h"

namespace korvi::test_manager::browse {

// Whether the public address the web service saw differs from the engine's current
// one of the same family; an unreadable address counts as a change. A real change
// (not an unreadable text) calls `onChanged` when it is set.
[[nodiscard]] bool publicIpChanged(std::string const& serviceIp, model::NetworkModel const& network,
                                   std::function<void()> const& onChanged);

}  // namespace korvi::test_manager::browse
