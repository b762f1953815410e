#pragma once

#include <utility>

#include <unistd.h>

namespace korvi::detection {

// A file descriptor closed when it goes; -1 holds nothing.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }

    int get() const { return m_fd; }
    explicit operator bool() const { return m_fd >= 0; }

private:
    int m_fd;
};

// A datagram socket for interface ioctls: IPv4, or IPv6 on a machine without it.
Descriptor openIoctlSocket();

}  // namespace korvi::detection
