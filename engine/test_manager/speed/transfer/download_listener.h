#pragma once

#include "model/test/server_stats_models.h"
#include "runtime/event_loop/queued_task_set.h"
#include "test_manager/speed/setup/connection_id.h"
#include "test_manager/speed/transfer/connection_listener.h"
#include "test_manager/speed/transfer/transfer_monitor.h"

namespace korvi::speed::transfer {

// A download connection's reports, taken on its thread: milestones and errors
// go to the test's monitor, the server's tag to its statistics entry on the
// engine thread. Built and destroyed on the engine thread.
class DownloadListener final : public ConnectionListener {
public:
    DownloadListener(TransferMonitor& monitor, model::TestServerBitrateStatsModel& serverEntry,
                     EventLoopDelegate& engine, ConnectionId const& connectionId);

    void onServerHeaders(ServerHeaders const& headers) override;
    void onSocketTimings(ConnectTimings const& timings) override;
    void onStreamError() override;

private:
    TransferMonitor& m_monitor;
    model::TestServerBitrateStatsModel& m_serverEntry;  // engine thread only
    ConnectionId const& m_connectionId;
    event_loop::QueuedTaskSet m_postedTasks;
};

}  // namespace korvi::speed::transfer
