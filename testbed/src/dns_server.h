// The DNS stand-in: a UDP listener on 127.0.0.1 answering A/AAAA for configured names.
#pragma once

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace korvi::testbed {

class StopSignal;

enum class DnsMode { Answer, Silent, NxDomain };

struct DnsRecord {
    std::vector<std::string> ipv4{};  // text literals
    std::vector<std::string> ipv6{};
    DnsMode mode = DnsMode::Answer;
};

struct DnsQueryRecord {
    std::string name{};
    std::uint16_t type;
};

// The configured names and the questions seen; thread-safe.
class DnsZone {
public:
    DnsZone();
    // Adds or replaces a name; false when an address literal does not parse.
    bool set(std::string name, DnsRecord record);
    std::vector<DnsQueryRecord> queries() const;
    // The reply to one datagram, or nullopt to stay silent.
    std::optional<std::string> reply(std::string const& packet);

private:
    mutable std::mutex m_mutex{};
    std::map<std::string, DnsRecord> m_records{};
    std::vector<DnsQueryRecord> m_queries{};
};

class DnsServer {
public:
    static std::expected<std::unique_ptr<DnsServer>, std::string> open(int port, StopSignal const& stop);
    ~DnsServer();
    DnsServer(DnsServer const&) = delete;
    DnsServer& operator=(DnsServer const&) = delete;

    void start();
    void join();
    int port() const { return m_port; }
    DnsZone& zone() { return m_zone; }

private:
    DnsServer(int fd, int port, StopSignal const& stop) : m_fd(fd), m_port(port), m_stop(stop) {}
    void serve();

    int m_fd{};
    int m_port{};
    StopSignal const& m_stop;
    DnsZone m_zone{};
    std::thread m_thread{};
};

}  // namespace korvi::testbed
