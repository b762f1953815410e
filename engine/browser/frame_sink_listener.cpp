#include "browser/frame_sink_listener.h"

#include <memory>
#include <utility>

namespace korvi::browser {

FrameSinkListener::FrameSinkListener(EventLoopDelegate& owner, AsyncContext* parent, BrowserLogSink* sink,
                                     ViewContainerAdapter& container, FrameConverter const& converter)
    : BrowserListenerBase(owner, parent, sink), m_frameTasks(owner), m_container(&container), m_converter(&converter) {}

FrameSinkListener::~FrameSinkListener() {
    m_frameTasks.close();
}

void FrameSinkListener::on_frame(pageloom::BrowserFrame const* frame, pageloom::FrameRelease release,
                                 void* release_context) {
    auto pixels = std::make_unique<std::vector<std::uint8_t>>(m_converter->convert(frame->data));
    // The browser's buffer goes back as soon as it has been read.
    release(release_context);
    std::unique_ptr<std::vector<std::uint8_t>> replaced;
    bool post = false;
    {
        std::lock_guard lock(m_mutex);
        replaced = std::exchange(m_waiting, std::move(pixels));
        post = !std::exchange(m_showPosted, true);
    }
    // The set is closed before this listener goes, so the work never outlives it.
    if (post)
        m_frameTasks.post([this] { showWaiting(); });
}

void FrameSinkListener::showWaiting() {
    std::unique_ptr<std::vector<std::uint8_t>> pixels;
    {
        std::lock_guard lock(m_mutex);
        pixels = std::move(m_waiting);
        m_showPosted = false;
    }
    if (pixels)
        m_container->onFrame(*pixels);
}

}  // namespace korvi::browser
