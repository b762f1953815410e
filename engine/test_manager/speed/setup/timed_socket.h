#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "network/http/forwarding_socket.h"
#include "runtime/util/steady_clock.h"

namespace korvi::speed {

// How long a transfer connection took to connect and to complete its handshake.
struct ConnectTimings {
    std::uint64_t connectMicros = 0;
    std::uint64_t handshakeMicros = 0;
};

// Times the connect and handshake steps of the socket it wraps, each from its
// first call until it stops reporting "in progress", and reports both once a
// handshake completes. Used by the connection's own thread only.
class TimedSocket : public network::http::ForwardingSocket {
public:
    using Callback = std::function<void(ConnectTimings const&)>;

    // Timed on `clock` (none: the steady clock).
    TimedSocket(std::shared_ptr<network::http::SocketConnection> socket, Callback callback,
                util::SteadyClock clock = {});

    network::http::SocketResult connectStep() override;
    network::http::SocketResult handshakeStep() override;

    ConnectTimings const& timings() const { return m_timings; }

private:
    network::http::SocketResult timeStep(network::http::SocketResult (SocketConnection::*step)(),
                                         std::uint64_t& micros);

    Callback m_callback;
    util::SteadyClock m_clock;
    ConnectTimings m_timings;
    std::chrono::steady_clock::time_point m_attemptStart;
    bool m_attemptUnderWay = false;
};

}  // namespace korvi::speed
