#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>

#include "runtime/async/async_context.h"
#include "runtime/async/task.h"

namespace korvi {
class EventLoopDelegate;
}  // namespace korvi

namespace korvi::stream {

using async::AsyncContext;
using async::ResumeReason;
using async::Task;

// A worker thread of a play, whose end the engine thread awaits under a bound.
// FFmpeg does not give up every call when asked to, so a worker that has not ended
// when its wait does is let go: detached, it finishes alone and is counted until
// then. Its work must own (share) whatever it uses. Engine thread only.
class PlayerThread {
public:
    PlayerThread(EventLoopDelegate& engine, std::function<void()> work);
    // Joins a worker that has ended, lets go of one that has not.
    ~PlayerThread();
    PlayerThread(PlayerThread const&) = delete;
    PlayerThread& operator=(PlayerThread const&) = delete;

    // Waits, below `parent`, at most `bound` for the worker's end: finished once it
    // ended and was joined, else the reason the wait ended with (timed out at the bound).
    Task<ResumeReason> join(AsyncContext* parent, std::chrono::milliseconds bound);

    // Workers let go that are still running.
    static std::size_t runningAlone();
    // Waits at most `bound` for every worker let go to end; false when one still runs.
    static Task<bool> awaitRunningAlone(std::chrono::milliseconds bound);

private:
    struct Control;
    std::shared_ptr<Control> m_control;
    std::thread m_thread;
};

}  // namespace korvi::stream
