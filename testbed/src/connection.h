// Serves one accepted connection on its own thread: handshake, requests, faults, close.
#pragma once

#include <cstdint>
#include <string>

#include <openssl/ssl.h>

#include "listener_plan.h"
#include "request_log.h"

namespace korvi::testbed {

class ConnectionRegistry;
class FaultTable;
class RequestLog;
class Router;
class StopSignal;
struct Request;
struct Response;

// Lets a peer follow its listener's connections: the measurement servers read the kernel's
// TCP state of each socket and stamp their identity on every answer. Called on the
// connection's own thread.
class ConnectionWatch {
public:
    virtual void opened(std::uint64_t id, int fd) = 0;
    // Every answer, the route's or a fault's, before it is written.
    virtual void answering(Request const& request, Response& response) = 0;
    // Before the socket is closed.
    virtual void closing(std::uint64_t id, int fd) = 0;
    // Bytes read from the connection, and bytes its writes delivered, as they happen.
    virtual void traffic(std::uint64_t received, std::uint64_t delivered) = 0;

protected:
    ~ConnectionWatch() = default;
};

// What every connection of the server shares.
struct ServerServices {
    Router const& router;
    FaultTable& faults;
    RequestLog& log;
    ConnectionRegistry& connections;
    StopSignal const& stop;
    ConnectionWatch* watch = nullptr;
    std::size_t keptBodyBytes = kKeptBodyBytes;  // of each request body, in the log
    std::uint64_t bytesPerSecond = 0;            // each connection's cap, each way; 0: none
};

struct ConnectionSetup {
    std::string listener;
    Scheme scheme;
    SSL_CTX* tls;  // null for plain HTTP
    HandshakeMode handshake;
    std::string peerAddress;
};

// Runs until the connection ends; then unregisters `id` and closes `fd`.
void serveConnection(int fd, std::uint64_t id, ConnectionSetup const& setup, ServerServices const& services);

}  // namespace korvi::testbed
