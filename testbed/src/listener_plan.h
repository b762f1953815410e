// Which listeners the stand-in opens, where, and with which certificate.
#pragma once

#include <string>
#include <vector>

namespace korvi::testbed {

enum class Scheme { Http, Https };
enum class Certificate { Server, OtherName, UnknownCa };
enum class HandshakeMode { Normal, Stall, Refuse };

struct ListenerConfig {
    std::string name;
    Scheme scheme;
    std::vector<std::string> addresses;  // loopback literals; all share one port
    int defaultPort;
    Certificate certificate = Certificate::Server;
    HandshakeMode handshake = HandshakeMode::Normal;
};

std::vector<ListenerConfig> listenerPlan();

// The DNS stand-in's default UDP port on 127.0.0.1.
inline constexpr int kDefaultDnsPort = 18453;

}  // namespace korvi::testbed
