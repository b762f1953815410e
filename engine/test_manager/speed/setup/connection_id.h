#pragma once

#include <array>
#include <string_view>

namespace korvi::speed {

// Eight letters and digits that let a measurement server group the connections of one test.
using ConnectionId = std::array<char, 8>;

// A fresh identifier from a cryptographically secure source, each character uniform
// over the 62 letters and digits. Safe to call from several threads at once.
ConnectionId generateConnectionId();

inline std::string_view connectionIdText(ConnectionId const& id) {
    return {id.data(), id.size()};
}

}  // namespace korvi::speed
