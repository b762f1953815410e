#pragma once

#include <string>

#include "browser/browser_log_sink.h"

namespace korvi::browser {

// Keeps a page's console lines as "[Console @<source, at most 60 characters>:<line>] <message>",
// each ended by a line feed, and logs them and the browser's lines. Written on the
// browser's thread; read by its owner only after the browser's thread has ended.
class ConsoleLogCollector final : public BrowserLogSink {
public:
    void onConsoleMessage(std::uint32_t level, char const* message, std::uint32_t line, char const* source) override;
    void onBrowserLog(char const* line) override;

    std::string const& text() const { return m_text; }
    std::string takeText() { return std::move(m_text); }

private:
    std::string m_text;
};

}  // namespace korvi::browser
