// Serves one accepted connection on its own thread: handshake, requests, faults, close.
#pragma once

#include <cstdint>
#include <string>

#include <openssl/ssl.h>

#include "listener_plan.h"

namespace korvi::testbed {

class ConnectionRegistry;
class FaultTable;
class RequestLog;
class Router;
class StopSignal;

// What every connection of the server shares.
struct ServerServices {
    Router const& router;
    FaultTable& faults;
    RequestLog& log;
    ConnectionRegistry& connections;
    StopSignal const& stop;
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
