#pragma once

#include <memory>

#include "runtime/export.h"

namespace korvi {

class EventLoopDelegate;

namespace event_loop {
class DefaultEventLoopDelegate;
}  // namespace event_loop

// The engine's own event loop, on libuv. One thread at a time runs it; stop and
// posting through its delegate work from any thread. libuv failures are printed
// on the standard error stream.
class KORVI_EXPORT DefaultEventLoop {
public:
    DefaultEventLoop();
    DefaultEventLoop(DefaultEventLoop const&) = delete;
    DefaultEventLoop& operator=(DefaultEventLoop const&) = delete;
    // Only after run returned and every handle it gave out was cancelled and deleted.
    ~DefaultEventLoop();

    // Runs until stopped; a second thread calling it meanwhile is refused.
    void run();
    // One iteration, waiting for events when there are none.
    void runOnce();
    void stop();
    EventLoopDelegate& delegate();

private:
    std::unique_ptr<event_loop::DefaultEventLoopDelegate> m_delegate;
};

}  // namespace korvi
