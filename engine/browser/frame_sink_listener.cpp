#include "browser/frame_sink_listener.h"

#include <memory>

namespace korvi::browser {

FrameSinkListener::FrameSinkListener(EventLoopDelegate& owner, AsyncContext* parent, BrowserLogSink* sink,
                                     ViewContainerAdapter& container, FrameConverter const& converter)
    : BrowserListenerBase(owner, parent, sink), m_frameTasks(owner), m_container(&container), m_converter(&converter) {}

FrameSinkListener::~FrameSinkListener() {
    m_frameTasks.close();
}

void FrameSinkListener::on_frame(pageloom::BrowserFrame const* frame, pageloom::FrameRelease release,
                                 void* release_context) {
    auto pixels = std::make_shared<std::vector<std::uint8_t>>(m_converter->convert(frame->data));
    // The browser's buffer goes back as soon as it has been read.
    release(release_context);
    m_frameTasks.post([container = m_container, pixels] { container->onFrame(*pixels); });
}

}  // namespace korvi::browser
