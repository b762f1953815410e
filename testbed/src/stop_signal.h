// Process-wide stop flag that blocking waits (delays, stalls, accept loops) can poll on.
#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <vector>

namespace korvi::testbed {

class StopSignal {
public:
    StopSignal();
    ~StopSignal();
    StopSignal(StopSignal const&) = delete;
    StopSignal& operator=(StopSignal const&) = delete;

    void trigger();
    bool isStopped() const { return m_stopped.load(); }
    // Waits up to `ms`; false when stopped meanwhile.
    bool waitFor(int ms) const;
    // Waits until one of `fds` is readable: its index, or nullopt once stopped.
    std::optional<std::size_t> waitReadable(std::vector<int> const& fds) const;
    // Waits until the peer of `fd` hangs up (or the socket is shut down) or the stop.
    void waitPeerGone(int fd) const;

private:
    int m_eventFd;
    std::atomic<bool> m_stopped{false};
};

}  // namespace korvi::testbed
