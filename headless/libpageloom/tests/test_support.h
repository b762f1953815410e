// Pieces of the tests against the fake browser program: its folder (script and
// record), captured log lines, and frames.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "log.h"
#include "pageloom/browser.h"
#include "recording_listener.h"

namespace pageloom::test {

inline constexpr char const* kFakeBrowser = PAGELOOM_FAKE_BROWSER;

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
    // The program's process id, or -1 before it started.
    int pid() const;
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
