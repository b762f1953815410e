#pragma once

#include <functional>
#include <memory>
#include <string>

#include "network/http/request_options.h"
#include "network/http/socket_connection.h"

namespace korvi::network::http {

// Makes the connection for a scheme; may fill in the options' port.
using SchemeFactory = std::function<std::shared_ptr<SocketConnection>(HttpRequestOptions&)>;

// The process-wide scheme table. Factories run under its lock, so a factory
// must not register or look up a scheme itself.
class SchemeFactoryRegistry {
public:
    // The first registration of a scheme wins.
    static void registerSchemeFactory(std::string const& scheme, SchemeFactory factory);
    // Empty when no factory is registered for the scheme.
    static std::shared_ptr<SocketConnection> create(std::string const& scheme, HttpRequestOptions& options);
};

// Registers "http" and "https" once per process.
void registerDefaultSchemeFactories();

// Ignores SIGPIPE for the process, once.
void initNetwork();

}  // namespace korvi::network::http
