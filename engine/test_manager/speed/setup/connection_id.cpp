#include "test_manager/speed/setup/connection_id.h"

#include <stdexcept>

#include <openssl/rand.h>

#include "runtime/util/random.h"

namespace korvi::speed {
namespace {

// The largest multiple of 62 that a byte can hold; bytes at or above it would
// favour the first characters, so they are drawn again.
constexpr unsigned kUnbiasedLimit = 256 - 256 % util::kAlphanumeric.size();

}  // namespace

ConnectionId generateConnectionId() {
    ConnectionId id{};
    std::size_t filled = 0;
    std::array<unsigned char, 16> bytes{};
    while (filled < id.size()) {
        if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
            throw std::runtime_error("no random bytes for a connection id");
        for (unsigned char byte : bytes) {
            if (byte >= kUnbiasedLimit)
                continue;
            id[filled++] = util::kAlphanumeric[byte % util::kAlphanumeric.size()];
            if (filled == id.size())
                break;
        }
    }
    return id;
}

}  // namespace korvi::speed
