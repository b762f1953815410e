#pragma once

#include <chrono>
#include <memory>
#include <string_view>

#include "network/http/http_request.h"
#include "network/http/http_response.h"
#include "test_manager/speed/setup/timed_socket.h"
#include "test_manager/speed/setup/transfer_context.h"
#include "test_manager/speed/transfer/byte_counters.h"
#include "test_manager/speed/transfer/connection_listener.h"
#include "test_manager/speed/transfer/connection_task.h"
#include "test_manager/speed/transfer/connection_worker.h"
#include "test_manager/speed/transfer/outcome.h"
#include "test_manager/speed/transfer/transfer_result.h"

namespace korvi::speed::transfer {

// Timed: fetch again and again until cancelled. File: fetch once.
enum class DownloadForm { Timed, File };

// What a download connection sends and how long it waits.
struct DownloadParameters {
    TransferContext context;
    std::chrono::milliseconds connectTimeout{15000};
    std::chrono::milliseconds ioTimeout{15000};
};

// A new socket of a download, timed, whose every read is counted at once.
class DownloadStream final : public TimedSocket {
public:
    DownloadStream(std::shared_ptr<network::http::SocketConnection> socket, ByteCounters& counters,
                   ConnectionListener& listener);

    network::http::SocketResult read(char* buffer, size_t& count) override;

private:
    ByteCounters& m_counters;
};

// A download answer: the body is counted and dropped, a 200 head goes to the listener.
class DownloadResponse final : public network::http::HttpResponse {
public:
    DownloadResponse(ByteCounters& counters, ConnectionListener& listener)
        : m_counters(counters), m_listener(listener) {}

    int onBodyData(std::string_view data) override;
    int onHeaders(network::http::HttpResponseHeaderMap const& headers) override;

private:
    ByteCounters& m_counters;
    ConnectionListener& m_listener;
};

// The work of one download connection on its own thread: GETs of the server's
// download URL, each on a fresh connection, counted into the worker's counters.
class DownloadTask final : public ConnectionTask {
public:
    // On the connection's thread; no network activity.
    DownloadTask(ConnectionWorker& worker, DownloadParameters const& parameters, ConnectionListener& listener,
                 DownloadForm form);

    // Timed: cancelled once stopped. File: completed, cancelled, or TransferFailed.
    Task<Outcome> run() override;
    // One request on a pool of its own.
    Task<TransferResult> fetch();

private:
    Task<Outcome> runFile();

    ConnectionWorker& m_worker;
    DownloadParameters const& m_parameters;
    ConnectionListener& m_listener;
    DownloadForm m_form;
    network::http::HttpRequestHeaderMap m_requestHeaders;
    util::Url m_url;
};

// A download connection: its parameters and the form of its task.
class DownloadWorker final : public ConnectionWorker {
public:
    DownloadWorker(DownloadParameters parameters, DownloadForm form)
        : m_parameters(std::move(parameters)), m_form(form) {}

    DownloadParameters const& parameters() const { return m_parameters; }

protected:
    std::unique_ptr<ConnectionTask> makeTask(ConnectionListener& listener) override;

private:
    DownloadParameters m_parameters;
    DownloadForm m_form;
};

}  // namespace korvi::speed::transfer
