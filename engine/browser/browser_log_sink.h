#pragma once

#include <cstdint>

namespace korvi::browser {

// Receives what a page logs on its console and what the browser program logs; the
// base drops both. Called on the browser's thread.
class BrowserLogSink {
public:
    virtual ~BrowserLogSink() = default;
    virtual void onConsoleMessage(std::uint32_t level, char const* message, std::uint32_t line, char const* source);
    virtual void onBrowserLog(char const* line);
};

}  // namespace korvi::browser
