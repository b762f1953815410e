// One measurement server: download, upload, latency and TCP statistics on its own listener,
// with its own identity, faults and records; thread-safe.
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "connection.h"
#include "fault_table.h"
#include "measurement/open_connections.h"
#include "measurement/tcp_info_table.h"
#include "measurement/traffic_counter.h"
#include "router.h"

namespace korvi::testbed {

// "/download" without a size announces this many bytes and sends until the client goes away.
inline constexpr std::uint64_t kUnboundedDownloadBytes = std::uint64_t{1} << 50;

struct MeasurementSettings {
    std::optional<std::string> identifier{};     // "KorviServer-Identifier"; none: left out
    std::optional<std::string> serverHeader{};   // "Server"; none: left out
    bool echoConnectionId = true;                // echo "Korvi-Connection-ID" on every answer
    std::optional<std::uint64_t> uploadLimit{};  // a part with more data bytes is answered 413
    bool uploadClose = false;                    // end the connection after each upload answer
};

// One upload request as received and checked.
struct UploadPart {
    std::uint64_t connection = 0;  // the TCP connection, as in the request log
    std::string connectionId{};    // its "Korvi-Connection-ID", empty when absent
    std::uint64_t bodyBytes = 0;
    std::uint64_t dataBytes = 0;
    std::uint64_t fields = 0;
    int status = 200;                  // the answer given
    std::optional<std::string> error;  // none when the body was exact
};

class MeasurementServer final : public ConnectionWatch {
public:
    explicit MeasurementServer(std::string name);
    MeasurementServer(MeasurementServer const&) = delete;
    MeasurementServer& operator=(MeasurementServer const&) = delete;

    std::string const& name() const { return m_name; }
    // What the listener's connections use: this server's routes, faults and watch.
    ServerServices services(RequestLog& log, ConnectionRegistry& connections, StopSignal const& stop);

    FaultTable& faults() { return m_faults; }
    MeasurementSettings settings() const;
    void setSettings(MeasurementSettings settings);
    std::vector<UploadPart> uploadParts() const;
    // Data bytes received per connection identifier.
    std::map<std::string, std::uint64_t> uploadedBytes() const;
    // Waits until every connection of this server has closed; false after `timeout`.
    bool waitConnectionsClosed(std::chrono::milliseconds timeout) const { return m_tcpInfo.waitAllClosed(timeout); }
    // What the clients sent and received, by time; a reset leaves it, as it is read by time.
    TrafficCounter const& traffic() const { return m_traffic; }
    // Default settings, no faults, no upload records, no statistics of closed connections.
    void reset();
    // Resets every connection open now; later ones are served. The number reset.
    std::size_t resetOpenConnections() { return m_open.resetAll(); }

    void opened(std::uint64_t id, int fd) override;
    void answering(Request const& request, Response& response) override;
    void closing(std::uint64_t id, int fd) override;
    void traffic(std::uint64_t received, std::uint64_t delivered) override { m_traffic.add(received, delivered); }

private:
    Response download(Request const& request) const;
    Response upload(Request const& request);
    Response tcpInfo(Request const& request) const;

    std::string m_name;
    Router m_router;
    FaultTable m_faults;
    TcpInfoTable m_tcpInfo;
    OpenConnections m_open;
    TrafficCounter m_traffic;
    mutable std::mutex m_mutex;
    MeasurementSettings m_settings;
    std::vector<UploadPart> m_parts;
};

}  // namespace korvi::testbed
