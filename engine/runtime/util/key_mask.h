#pragma once

#include <array>
#include <cstdint>

namespace korvi::util {

// A 32-byte cipher key, or its masked form as the engine keeps it.
using Key32 = std::array<std::uint8_t, 32>;

// The key for a masked value: byte-wise exclusive-or with the build's mask. Build it
// just before the cipher call and do not keep it. The same operation masks a raw key.
Key32 unmaskKey(Key32 const& masked);

// The key of a masked value for one cipher run, wiped when the run is over.
class UnmaskedKey {
public:
    explicit UnmaskedKey(Key32 const& masked) : m_key(unmaskKey(masked)) {}
    ~UnmaskedKey();
    UnmaskedKey(UnmaskedKey const&) = delete;
    UnmaskedKey& operator=(UnmaskedKey const&) = delete;

    std::uint8_t const* data() const { return m_key.data(); }

private:
    Key32 m_key;
};

}  // namespace korvi::util
