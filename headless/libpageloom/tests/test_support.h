// Shared pieces of the client's tests: a recording listener, the fake browser
// program's folder (its script and record), captured log lines, and frames.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "log.h"
#include "pageloom/browser.h"

namespace pageloom::test {

inline constexpr char const* kFakeBrowser = PAGELOOM_FAKE_BROWSER;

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

// Creates the browser, runs it until the listener stops it, and destroys it.
// Fails the test when create fails.
void runBrowser(char const* program, std::string const& url, RecordingListener& listener, BrowserOptions const& options,
                ImageConfig image = {64, 48});
BrowserOptions plainOptions();

// A temporary folder with the fake program's script, named to it through the
// environment; gone with the object.
class FakeBrowserDir {
public:
    explicit FakeBrowserDir(nlohmann::json const& script = nlohmann::json::object());
    ~FakeBrowserDir();
    FakeBrowserDir(FakeBrowserDir const&) = delete;
    FakeBrowserDir& operator=(FakeBrowserDir const&) = delete;

    std::vector<nlohmann::json> record() const;
    std::vector<std::string> argv() const;
    // The commands of that method, in the order received.
    std::vector<nlohmann::json> commands(std::string const& method) const;
    std::vector<std::string> methods() const;
    int terminations() const;

private:
    std::string m_path;
};

// Captures the library's log lines while it lives.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines() const;
    bool contains(std::string const& text) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines;
};

// A screencast frame event of the fake's page session carrying `base64Data`.
std::string frameEvent(std::string const& base64Data, int frameNumber, double timestampS);
// A base64 PNG of one colour (blue, green, red, alpha bytes).
std::string solidPngBase64(std::uint32_t width, std::uint32_t height, std::uint8_t const (&bgra)[4]);

}  // namespace pageloom::test
