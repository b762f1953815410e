#pragma once

#include <memory>

#include "runtime/event_loop/event_loop_delegate.h"

namespace korvi::browser {

// The engine loop as one browser run reaches it: what the run's signals and task sets
// post from the browser's thread passes through here. Closing the gate cancels every
// posting not yet run and refuses later ones, so a run left running on its own thread
// holds no reference to the loop, which the host may free after the engine stops.
// Made, closed and destroyed on the engine thread; posting works from any thread.
class LoopGate final : public EventLoopDelegate {
public:
    explicit LoopGate(EventLoopDelegate& loop);
    // Closes the gate.
    ~LoopGate() override;

    std::unique_ptr<TaskHandle> createSocketWatcher(SocketWatcher* watcher) override;
    std::unique_ptr<TaskHandle> createTimer(Timer* timer) override;
    // No handle once the gate is closed: the task then stays idle.
    std::unique_ptr<TaskHandle> postQueuedTask(QueuedTask* task) override;
    // The loop's own host, which runs what the gate hands on: it names itself, not
    // the gate, when it claims a posting.
    EventLoopDelegate const& postingHost() const override { return *m_host; }

    void close();
    bool isClosed() const;

private:
    struct Shared;
    class GatedHandle;

    std::shared_ptr<Shared> m_shared;
    // Taken while the loop lives and only compared after, so posts after the close
    // never reach a loop that may be gone.
    EventLoopDelegate const* const m_host;
};

}  // namespace korvi::browser
