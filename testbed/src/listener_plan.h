// Which listeners the stand-in opens, where, and with which certificate.
#pragma once

#include <string>
#include <vector>

namespace korvi::testbed {

enum class Scheme { Http, Https };
enum class Certificate { Server, OtherName, UnknownCa };
enum class HandshakeMode { Normal, Stall, Refuse };
// Which peer a listener plays: the general routes, an internet provider's API alone,
// or one of the open-port probe's test hosts.
enum class Peer { General, IspProvider, TestHost };

struct ListenerConfig {
    std::string name;
    Scheme scheme;
    std::vector<std::string> addresses;  // loopback literals; all share one port
    int defaultPort;
    Certificate certificate = Certificate::Server;
    HandshakeMode handshake = HandshakeMode::Normal;
    Peer peer = Peer::General;
};

std::vector<ListenerConfig> listenerPlan();

// The DNS stand-in's default UDP port on 127.0.0.1.
inline constexpr int kDefaultDnsPort = 18453;

}  // namespace korvi::testbed
