// A listener that records what the browser reports, for the client's tests. It
// uses only the public interface, so it serves tests of the library's parts and of
// the shared library alike.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "pageloom/browser.h"

namespace pageloom::test {

// Records every listener call as one text, in order, and stops the browser once a
// call's text starts with `stopOn`.
class RecordingListener : public BrowserListener {
public:
    Browser* browser = nullptr;
    std::string stopOn = "started";
    bool runEntered = false;
    bool startedBeforeRun = false;
    std::vector<std::string> calls;
    PageLoadMetrics metrics{};
    // Called after each recorded call with its text.
    std::function<void(std::string const&)> afterCall;
    // Replaces the default frame handling (record "frame", release at once).
    std::function<void(BrowserFrame const*, FrameRelease, void*)> frameHandler;

    void on_started() override;
    void on_frame(BrowserFrame const* frame, FrameRelease release, void* context) override;
    void on_page_loaded(PageLoadMetrics loaded) override;
    void on_page_load_failed(Error const* error) override;
    void on_key_value(char const* key, char const* value) override;
    void on_console_message(std::uint32_t level, char const* message, std::uint32_t line, char const* source) override;
    void on_page_message(char const* message) override;
    void on_browser_log(char const* line) override;

    void note(std::string call);
};

// A script callback that calls `callback`, which must outlive the script.
Function<char const*> scriptCallback(std::function<void(char const*)>& callback);

// Creates the browser, runs it until the listener stops it, and destroys it.
// Fails the test when create fails.
void runBrowser(char const* program, std::string const& url, RecordingListener& listener, BrowserOptions const& options,
                ImageConfig image = {64, 48});
BrowserOptions plainOptions();

}  // namespace pageloom::test
