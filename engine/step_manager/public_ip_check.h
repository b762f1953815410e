#pragma once

#include <functional>
#include <string_view>

#include "model/core/network_model.h"

namespace korvi::step_manager {

// True when a configuration step must stop: the address the web service saw for us
// cannot be read, or the engine has none for its family, or another one. A real
// change (not an unreadable text) calls `onPublicIpChanged` when it is set.
[[nodiscard]] bool checkPublicIpChange(model::NetworkModel const& network, std::string_view ipText,
                                       std::function<void()> const& onPublicIpChanged);

}  // namespace korvi::step_manager
