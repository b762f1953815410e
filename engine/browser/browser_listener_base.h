#pragma once

#include <atomic>

#include <pageloom/browser.h>

#include "browser/browser_log_sink.h"
#include "runtime/async/cross_thread_signal.h"

namespace korvi::browser {

using async::AsyncContext;
using async::CrossThreadSignal;
using async::ResumeReason;

// What every engine listener does with a browser's reports: the start completes
// startSignal, frames are released at once, console and log lines go to the sink.
// Made and destroyed on the engine thread; its operations run on the browser's thread.
class BrowserListenerBase : public pageloom::BrowserListener {
public:
    BrowserListenerBase(EventLoopDelegate& owner, AsyncContext* parent, BrowserLogSink* sink);
    virtual ~BrowserListenerBase();
    BrowserListenerBase(BrowserListenerBase const&) = delete;
    BrowserListenerBase& operator=(BrowserListenerBase const&) = delete;

    void on_started() override;
    void on_frame(pageloom::BrowserFrame const* frame, pageloom::FrameRelease release, void* release_context) override;
    void on_page_loaded(pageloom::PageLoadMetrics metrics) override;
    void on_page_load_failed(pageloom::Error const* error) override;
    void on_key_value(char const* key, char const* value) override;
    void on_console_message(std::uint32_t level, char const* message, std::uint32_t line, char const* source) override;
    void on_page_message(char const* message) override;
    void on_browser_log(char const* line) override;

    EventLoopDelegate& owner() const { return m_owner; }
    // Set by the browser's thread before the session's ready signal completes; read
    // by the engine thread only after that.
    std::atomic<pageloom::Browser*> browser{nullptr};
    CrossThreadSignal<int> startSignal;

private:
    EventLoopDelegate& m_owner;
    BrowserLogSink* m_sink;
};

}  // namespace korvi::browser
