#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <pageloom/browser.h>

#include "browser/browser_listener_base.h"
#include "runtime/async/task.h"

namespace korvi::browser {

using utils::event_loop::Task;

// The options of a browser, with texts of their own: the session keeps copies, so
// what the caller passed need not outlive it.
struct SessionOptions {
    std::uint32_t logLevel = 3;
    std::optional<std::string> proxyServer;
    std::optional<std::string> baseUrl;
    std::optional<std::string> script;
    bool remoteDebugging = false;
};

// The browsers' proxy: HEADLESS_BROWSER_PROXY_SERVER, read now; none when unset.
std::optional<std::string> proxyFromEnvironment();

// pageloom::create as a value or the error's code.
std::expected<pageloom::Browser, std::int32_t> createBrowser(std::string const& programPath, std::string const& url,
                                                             BrowserListenerBase& listener,
                                                             pageloom::ImageConfig const& imageConfig,
                                                             pageloom::BrowserOptions const& options);

// One headless browser on a worker thread of its own, which creates it, runs its loop
// until it is stopped and destroys it. The engine thread reaches it only through the
// signals, stop and the join. Destroy it only after stop has returned. Engine thread only.
class BrowserSession final : public AsyncContext {
public:
    BrowserSession(std::string url, pageloom::ImageConfig imageConfig, SessionOptions options, std::string programPath,
                   BrowserListenerBase& listener, EventLoopDelegate& engineLoop, AsyncContext* parent);
    ~BrowserSession() override;
    BrowserSession(BrowserSession const&) = delete;
    BrowserSession& operator=(BrowserSession const&) = delete;

    // 0 once the browser's loop runs and the program took the page; 3 when it could not
    // be created, 1 when the caller's context was cancelled.
    Task<int> waitStarted();
    // Asks the browser to stop and joins its thread; true once joined. With a bound, a
    // browser whose thread has not ended by then is left running (false): its thread
    // and whatever it uses must then outlive it, see abandon.
    Task<bool> stop(std::optional<std::chrono::milliseconds> bound = std::nullopt);
    // Lets a thread that did not end go on alone, keeping `keep` (the listener and what
    // it uses) alive for as long as the process runs.
    void abandon(std::shared_ptr<void> keep);

    // Whether the thread has ended, as far as the engine loop has heard.
    bool hasEnded() const { return m_finished.isDelivered(); }

    CrossThreadSignal<int> startSignal;
    CrossThreadSignal<int> readySignal;

private:
    void run(std::string url, pageloom::ImageConfig imageConfig, SessionOptions options, std::string programPath);

    BrowserListenerBase& m_listener;
    // No parent: the end of the thread is awaited whatever happens to the caller.
    CrossThreadSignal<int> m_finished;
    std::mutex m_browserMutex;
    pageloom::Browser* m_browser = nullptr;  // while the worker's handle may take a stop
    std::thread m_thread;
};

// The value an int signal gave, or the code of the reason its wait ended with.
int signalCode(std::expected<int, ResumeReason> const& ended);

}  // namespace korvi::browser
