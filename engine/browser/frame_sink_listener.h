#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "browser/browser_listener_base.h"
#include "browser/frame_converter.h"
#include "browser/view_container.h"
#include "runtime/event_loop/queued_task_set.h"

namespace korvi::browser {

// A listener whose frames are converted on the browser's thread and shown in a view
// container on the engine thread; only the converted bytes cross. Only the newest
// frame waits to be shown: a new one replaces it, so a busy engine thread holds one
// frame, not a queue of them. A frame still waiting when it is destroyed never
// reaches the container.
class FrameSinkListener : public BrowserListenerBase {
public:
    // Neither the container nor the converter is owned; both outlive the listener.
    FrameSinkListener(EventLoopDelegate& owner, AsyncContext* parent, BrowserLogSink* sink,
                      ViewContainerAdapter& container, FrameConverter const& converter);
    ~FrameSinkListener() override;

    void on_frame(pageloom::BrowserFrame const* frame, pageloom::FrameRelease release, void* release_context) override;
    // No frame reaches the container from now on, not even one already converted.
    void detachView() { m_frameTasks.close(); }

private:
    // Engine thread: shows the frame waiting, if any.
    void showWaiting();

    event_loop::QueuedTaskSet m_frameTasks;
    std::mutex m_mutex;
    std::unique_ptr<std::vector<std::uint8_t>> m_waiting;
    bool m_showPosted = false;  // a showWaiting is posted and has not started
    ViewContainerAdapter* m_container;
    FrameConverter const* m_converter;
};

}  // namespace korvi::browser
