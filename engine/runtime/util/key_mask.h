#pragma once

#include <array>
#include <cstdint>

namespace korvi::utils {

// A 32-byte cipher key, or its masked form as the engine keeps it.
using Key32 = std::array<std::uint8_t, 32>;

// The key for a masked value: byte-wise exclusive-or with the build's mask. Build it
// just before the cipher call and do not keep it. The same operation masks a raw key.
Key32 unmaskKey(const Key32& masked);

}  // namespace korvi::utils
