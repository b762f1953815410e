// A stream that tells its connection's watch the bytes it read and those its writes delivered.
#pragma once

#include <cstdint>

#include "connection.h"
#include "stream.h"

namespace korvi::testbed {

class CountingStream final : public Stream {
public:
    CountingStream(Stream& inner, int fd, ConnectionWatch& watch) : m_inner(inner), m_fd(fd), m_watch(watch) {}
    std::size_t read(char* data, std::size_t size) override;
    bool write(char const* data, std::size_t size) override;
    bool writeFiller(std::size_t offset, std::size_t size) override;
    void finish(Closing closing) override { m_inner.finish(closing); }

private:
    // Delivered: what was written less what still waits in the kernel's send queue.
    void written(std::size_t size);

    Stream& m_inner;
    int m_fd;
    ConnectionWatch& m_watch;
    std::uint64_t m_written = 0;
    std::uint64_t m_delivered = 0;
};

}  // namespace korvi::testbed
