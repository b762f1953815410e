#pragma once

#include <cstddef>
#include <cstdint>

namespace korvi::network::http {

// What the exchange writes to a connection: a request head, possibly followed by a body.
class ByteSource {
public:
    virtual ~ByteSource() = default;
    // Copies at most n bytes into the buffer; 0 means everything was read.
    virtual size_t read(char* buffer, size_t n) = 0;
    // Moves the read position; the exchange steps back over bytes a short write left unsent.
    virtual void seekRelative(int64_t offset) = 0;
    // Back to the first byte, so a retry sends everything again.
    virtual void rewind() = 0;
};

}  // namespace korvi::network::http
