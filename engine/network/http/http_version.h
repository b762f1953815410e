#pragma once

#include <cstdint>

namespace korvi::network::http {

// An HTTP version, stored minor first; requests use 32-bit numbers, responses 16-bit.
template <typename Number>
struct BasicHttpVersion {
    Number minor = 1;
    Number major = 1;

    friend bool operator==(BasicHttpVersion const&, BasicHttpVersion const&) = default;
};

using HttpVersion = BasicHttpVersion<uint32_t>;
using HttpResponseVersion = BasicHttpVersion<uint16_t>;

}  // namespace korvi::network::http
