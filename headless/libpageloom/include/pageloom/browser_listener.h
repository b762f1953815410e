// What the browser reports, called on the browser's loop thread inside Browser::run.
#pragma once

#include <cstdint>

#include "pageloom/types.h"

namespace pageloom {

// Exactly eight virtual operations in this order and no virtual destructor: the
// caller owns the listener, which must outlive the Browser. Texts and records
// passed in are valid only during the call; frame pixels stay valid until the
// frame's release function has been called (once, from any thread).
class BrowserListener {
public:
    // The browser has taken the page and its events now flow.
    virtual void on_started() = 0;
    virtual void on_frame(BrowserFrame const* frame, FrameRelease release, void* release_context) = 0;
    virtual void on_page_loaded(PageLoadMetrics metrics) = 0;
    // error->code is a LoadError: a program gone mid-page measured nothing of it.
    virtual void on_page_load_failed(Error const* error) = 0;
    // Once per pair, sorted by key; a repeated key keeps its first value.
    virtual void on_key_value(char const* key, char const* value) = 0;
    // level: 0 debug, 1 info, 2 warning, 3 error; line counts from 1.
    virtual void on_console_message(std::uint32_t level, char const* message, std::uint32_t line,
                                    char const* source) = 0;
    // A message longer than 1 MiB is refused with a log line and never reaches it.
    virtual void on_page_message(char const* message) = 0;
    virtual void on_browser_log(char const* line) = 0;

protected:
    ~BrowserListener() = default;
};

}  // namespace pageloom
