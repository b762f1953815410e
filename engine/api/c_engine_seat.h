#pragma once

#include <mutex>
#include <thread>

#include "api/c_boundary.h"

namespace korvi {
class EventLoopDelegate;
}  // namespace korvi

namespace korvi::api {

// The thread and the adapter that the engine runs on after a start through the
// flat interface, from the start until the engine leaves the adapter's loop (at
// the end of its stop, or of a start that failed); any thread.
class EngineSeat {
public:
    static EngineSeat& instance();

    // On the calling thread after a start: the engine runs there on the adapter
    // when the adapter's loop is now that thread's current one.
    void takeIfRunning(void const* adapter, EventLoopDelegate const& loop);
    // On the engine's thread after each call that may have ended the engine's use
    // of the adapter's loop.
    void refresh();

    // A call from a thread other than the engine's, while the engine runs.
    Refusal offThread() const;
    // The same for a call on what was posted to this loop, when it is the engine's.
    Refusal offThreadFor(EventLoopDelegate const& loop) const;
    // Whether the engine runs on this adapter; refreshed first on the engine's
    // thread, so that the stop event's own handler sees the adapter released.
    bool runsOn(void const* adapter);

private:
    // Under the mutex.
    void refreshLocked();

    mutable std::mutex m_mutex;
    std::thread::id m_thread;
    void const* m_adapter = nullptr;
    EventLoopDelegate const* m_loop = nullptr;
};

}  // namespace korvi::api
