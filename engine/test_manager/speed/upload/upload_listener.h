#pragma once

#include "model/test/server_stats_models.h"
#include "runtime/event_loop/queued_task_set.h"
#include "test_manager/speed/setup/connection_id.h"
#include "test_manager/speed/transfer/connection_listener.h"
#include "test_manager/speed/transfer/transfer_monitor.h"

namespace korvi::speed::upload {

class PartSizer;

// An upload connection's reports, taken on its thread: milestones and errors
// go to the test's monitor, the server's tag to its statistics entry on the
// engine thread, answered parts and connect times to the part sizer (none in a
// file test, whose part size stays). Built and destroyed on the engine thread.
class UploadListener final : public transfer::ConnectionListener {
public:
    UploadListener(transfer::TransferMonitor& monitor, model::TestServerBitrateStatsModel& serverEntry,
                   EventLoopDelegate& engine, ConnectionId const& connectionId, PartSizer* sizer);

    void onServerHeaders(ServerHeaders const& headers) override;
    std::uint64_t onPartSent(std::uint16_t status, std::int64_t elapsedMicroseconds, std::uint64_t partSize) override;
    void onSocketTimings(ConnectTimings const& timings) override;
    void onFirstByteSent() override;
    void onStreamError() override;

private:
    transfer::TransferMonitor& m_monitor;
    model::TestServerBitrateStatsModel& m_serverEntry;  // engine thread only
    ConnectionId const& m_connectionId;
    PartSizer* m_sizer;
    event_loop::QueuedTaskSet m_postedTasks;
};

}  // namespace korvi::speed::upload
